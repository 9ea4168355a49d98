/*
 * Steps a saucer through half a second and checks that its phase and the skin picked by that phase
 * go round exactly once.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropFlyingSaucer.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropFlyingSaucer, ItRunsThroughItsFramesTwiceASecond) {
  TestEngine engine;
  loadGameData();
  PropFlyingSaucer saucer;
  const int n = saucer.frames->getSkinCount();
  ASSERT_GT(n, 2);
  saucer.phase = 0.0f;
  for (double t : {0.125, 0.25, 0.375, 0.5}) {
    saucer.tick(t, 0.125);
    // The expected phase is the fraction of twice the time: 0.375 gives 0.75, and 0.5 gives 1.0,
    // which wraps to 0.
    const float phase = static_cast<float>(2.0 * t - static_cast<int>(2.0 * t));
    EXPECT_FLOAT_EQ(saucer.phase, phase) << t;
    EXPECT_EQ(saucer.skin, saucer.frames->getSkin(static_cast<int>(static_cast<float>(n - 1) * phase))) << t;
  }
  EXPECT_EQ(saucer.skin, saucer.frames->getSkin(0)) << "round once in half a second";
}
