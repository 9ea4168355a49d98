// The creature under its balloons on a server without a network.
#include <gtest/gtest.h>

#include "game/core/GameController.h"
#include "game/enemies/VorpletBalloon.h"
#include "support/FatalError.h"
#include "support/ReceivedCall.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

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

}  // namespace
