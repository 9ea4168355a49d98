/*
 * Ticks the boss to chosen phases of its one-second cycle and works out the expected bob, stretch
 * and wing frame from each phase. The body moves about basePosition and baseScale, and the wings
 * must end each tick with the body's height, scale and angle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropIntroBoss.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropIntroBoss, ItBobsAndBreathesAboutItsBaseWhileItsWingsBeatForthAndBackOnceASecond) {
  TestEngine engine;
  loadGameData();
  PropIntroBoss boss;
  const int n = boss.wingFrames->getSkinCount();
  ASSERT_GT(n, 2);
  boss.basePosition = {100.0f, 50.0f, 0.0f};
  boss.baseScale = 2.0f;
  boss.rotation.z = 0.3f;
  boss.phase = 0.0f;

  struct Case {
    double step;
    float phase;  // after the step
  };
  for (const Case& c : {Case{0.25, 0.25f}, Case{0.25, 0.5f}, Case{0.125, 0.625f}, Case{0.375, 0.0f}}) {
    boss.tick(0.0, c.step);
    ASSERT_NEAR(boss.phase, c.phase, 1e-6f);
    const float cycle = std::cos(2.0f * 3.14159265f * c.phase);
    // One axis is multiplied by k and the other divided by it, so their product stays 4. At phase
    // 0.5 the cycle is -1, k is 31/32 and the height is 54.
    const float k = 1.0f + cycle / 32.0f;
    EXPECT_NEAR(boss.position.x, 100.0f, 1e-4f) << c.phase;
    EXPECT_NEAR(boss.position.y, 50.0f - 4.0f * cycle, 1e-4f) << c.phase;
    EXPECT_NEAR(boss.scale.x, 2.0f * k, 1e-5f) << c.phase;
    EXPECT_NEAR(boss.scale.y, 2.0f / k, 1e-5f) << c.phase;
    // Folds the phase into a rise and fall: 0.625 becomes 0.375, three quarters of the way through
    // the frames.
    const float w = c.phase < 0.5f ? c.phase : 1.0f - c.phase;
    EXPECT_EQ(boss.wings.skin,
              boss.wingFrames->getSkin(static_cast<int>(2.0f * w * static_cast<float>(n - 1))))
        << c.phase;
    EXPECT_FLOAT_EQ(boss.wings.position.y, boss.position.y);
    EXPECT_FLOAT_EQ(boss.wings.scale.x, boss.scale.x);
    EXPECT_FLOAT_EQ(boss.wings.rotation.z, 0.3f) << "the wings turn with the body";
  }
  EXPECT_EQ(boss.wings.skin, boss.wingFrames->getSkin(0)) << "back on the first frame after a second";
}
