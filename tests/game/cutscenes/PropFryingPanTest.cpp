/*
 * Ticks a pan by quarter seconds and checks that its frames run up to the last and back down to
 * the first.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropFryingPan.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropFryingPan, ItSwingsThroughItsFramesAndBackOnceASecond) {
  TestEngine engine;
  loadGameData();
  PropFryingPan pan;
  const int n = pan.frames->getSkinCount();
  ASSERT_GT(n, 2);
  pan.phase = 0.0f;
  struct Case {
    double step;
    int frame;
  };
  // The phases are 0.25, 0.5, 0.75 and 0, so the last frame falls at half.
  for (const Case& c : {Case{0.25, (n - 1) / 2}, Case{0.25, n - 1}, Case{0.25, (n - 1) / 2}, Case{0.25, 0}}) {
    pan.tick(0.0, c.step);
    EXPECT_EQ(pan.skin, pan.frames->getSkin(c.frame)) << "at phase " << pan.phase;
  }
}
