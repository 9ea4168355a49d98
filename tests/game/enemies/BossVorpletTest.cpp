// The giant creature's eggs, as the server lays them and the client receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/enemies/BossVorpletC.h"
#include "game/enemies/Egg.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

// Its first egg comes 3 s after it was made; each falls straight down at a speed between its
// variant's slowest and fastest, from up to 50 below its centre and 50 to either side, as large as
// it is (0.7 for this one); the client lays the same eggs.
TEST(BossVorplet, ItDropsEggsFromBelowItAtItsVariantsSpeeds) {
  ClientWorld world;
  BossVorpletC* boss = world.spawn<BossVorpletC>([](BossVorpletC* b) { b->construct(0.0f); });
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  world.run(2.9);
  EXPECT_EQ(shots->firstChild(), nullptr);
  int32_t newest = 0;
  auto latest = [&]() -> Egg* {
    Egg* found = nullptr;
    for (Egg* e : childrenOf<Egg>(shots))
      if (e->UID > newest && (found == nullptr || e->UID > found->UID)) found = e;
    return found;
  };
  float leftmost = 0.0f, rightmost = 0.0f;
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(world.session.runUntil([&] { return latest() != nullptr; }, 2.5)) << i;
    Egg* egg = latest();
    newest = egg->UID;
    Vec3 d = egg->position - boss->position;
    EXPECT_GE(d.x, -35.0f - 2.0f);
    EXPECT_LT(d.x, 35.0f + 2.0f);
    EXPECT_GE(d.y, -35.0f - 8.0f);
    EXPECT_LT(d.y, 0.0f + 2.0f);
    leftmost = std::min(leftmost, d.x);
    rightmost = std::max(rightmost, d.x);
    EXPECT_NEAR(egg->velocity.x, 0.0f, 1e-3f);
    EXPECT_LE(-egg->velocity.y, 250.0f);
    EXPECT_GE(-egg->velocity.y, 50.0f);
  }
  EXPECT_LT(leftmost, -10.0f);
  EXPECT_GT(rightmost, 10.0f);
  world.run(0.1);
  for (Egg* egg : childrenOf<Egg>(shots)) {
    Egg* seen = world.onClient(egg);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->velocity, egg->velocity);
  }
}
