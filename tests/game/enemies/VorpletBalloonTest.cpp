// The creature under its balloons on a server without a network.
#include <gtest/gtest.h>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/enemies/Egg.h"
#include "game/enemies/VorpletBalloon.h"
#include "support/ClientWorld.h"
#include "support/FatalError.h"
#include "support/ReceivedCall.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

VorpletBalloon* spawnBalloon(ServerWorld& world, int32_t stage) {
  SharedBody body(world.server);
  auto* b = new VorpletBalloon();
  world.server.registerObject(b, 0);
  b->construct(stage);
  b->callNetPostReplicate();
  world.gc->getLayer(GameController::ENEMY_LAYER)->add(b);
  return b;
}

// A stage the wire names outside the balloons a creature can have fails the read; the server's
// own starting stage stays checked by the assertion.
TEST(VorpletBalloon, AStageFromTheWireOutsideItsRangeIsARefusedRead) {
  ServerWorld world;
  VorpletBalloon* b = spawnBalloon(world, 2);
  EXPECT_EQ(b->stage, 2);
  OnRole on(world.server);
  auto call = [&](const char* name, int32_t stage) {
    return received(name, [&](Packet& out) {
      KivBase* target = b;
      out.doPointer2(target);
      out.doInt(stage);
    });
  };
  struct Case {
    int32_t stage;
    bool constructs, stages;
  };
  for (const Case& c : {Case{0, true, true}, Case{4, true, true}, Case{5, false, true}, Case{6, false, false},
                        Case{-1, false, false}}) {
    EXPECT_EQ(call("RPC_VorpletBalloon_construct", c.stage), c.constructs) << c.stage;
    EXPECT_EQ(call("RPC_VorpletBalloon_setEnemyStage", c.stage), c.stages) << c.stage;
  }
  EXPECT_NE(fatalMessage([&] { spawnBalloon(world, 5); }).find("startingStage<MAXSTAGE"), std::string::npos);
}

// Its attack lays an egg 40 below it, falling straight down at 50 to 100 a second early in the
// game, with the sound of the laying; the client lays the same egg.
TEST(VorpletBalloon, ItLaysEggsFromBelowTheCreature) {
  ClientWorld world;
  VorpletBalloon* b = world.spawn<VorpletBalloon>([](VorpletBalloon* v) { v->construct(0); });
  {
    OnRole on(*world.session.server);
    b->getNavigator()->jumpTo(Vec3{-150.0f, 120.0f, 0.0f}, 0.0f, 0.0f);
  }
  world.run(0.2);
  Sound* drop = kiv->pResourceManager->get<Sound>("eggDrop");
  double heard = drop->lastPlayTime;
  {
    OnRole on(*world.session.server);
    for (int i = 0; i < 10; ++i) b->attack(b->position, 0);
  }
  std::vector<Egg*> eggs = childrenOf<Egg>(world.serverLayer(GameController::ENEMY_SHOT_LAYER));
  ASSERT_EQ(eggs.size(), 10u);
  for (Egg* egg : eggs) {
    EXPECT_EQ(egg->position.x, b->position.x);
    EXPECT_EQ(egg->position.y, b->position.y - 40.0f);
  }
  world.run(0.1);
  EXPECT_GT(drop->lastPlayTime, heard);
  for (Egg* egg : eggs) {
    EXPECT_GE(-egg->velocity.y, 50.0f);
    EXPECT_LT(-egg->velocity.y, 100.0f);
    Egg* seen = world.onClient(egg);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->velocity, egg->velocity);
  }
}

}  // namespace
