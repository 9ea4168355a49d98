// The sphere ship's four green beams, as the server fires them and the client receives them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/enemies/BossSphereship.h"
#include "game/weapons/BulletTaperGreen.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

// On arrival at the end of its entry, 4 s after it was made, it fires four beams of one second
// right, up, left and down from where it is, each opening to pi/8 with the sphere as its source;
// the client has the same beams. When the sphere dies its beams vanish on both machines.
TEST(BossSphereship, OnEachArrivalItFiresFourBeamsAlongTheAxesThatEndWithIt) {
  ClientWorld world;
  BossSphereship* sphere = world.spawn<BossSphereship>([](BossSphereship* s) { s->construct(); });
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  world.run(3.8);
  EXPECT_EQ(shots->firstChild(), nullptr);
  ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 0.5));
  std::vector<BulletTaperGreen*> beams = childrenOf<BulletTaperGreen>(shots);
  ASSERT_EQ(beams.size(), 4u);
  const Vec3 at = sphere->position;
  world.run(0.2);
  for (size_t i = 0; i < beams.size(); ++i) {
    EXPECT_NEAR(beams[i]->heading, static_cast<float>(i) * kPi / 2.0f, 1e-6f);
    EXPECT_EQ(beams[i]->spread, kPi / 8.0f);
    EXPECT_EQ(beams[i]->progressRate, 1.0);
    EXPECT_EQ(beams[i]->source.get(), sphere);
    EXPECT_EQ(beams[i]->position, at);
    BulletTaperGreen* seen = world.onClient(beams[i]);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->source.get(), world.onClient(sphere));
  }
  std::vector<int32_t> ids;
  for (BulletTaperGreen* b : beams) ids.push_back(b->UID);
  world.kill(sphere);
  world.run(0.3);
  EXPECT_EQ(shots->firstChild(), nullptr);
  for (int32_t id : ids) EXPECT_EQ(world.onClient(id), nullptr);
}
