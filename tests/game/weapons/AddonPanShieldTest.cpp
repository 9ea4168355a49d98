#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/Texture.h"
#include "game/weapons/AddonPanShield.h"
#include "support/GameData.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

// Where it is drawn the pan flips through its frames and back once a second.
TEST(AddonPanShield, OnAClientThePanPlaysItsFramesForwardAndBackOnceASecond) {
  TestEngine engine;
  loadGameData();
  TestRole client(false);
  currentNetRole = &client;
  AddonPanShield pan;
  const int32_t n = pan.sprite->getSkinCount();
  ASSERT_GT(n, 2);
  pan.animPhase = 0.0f;
  std::vector<int32_t> frames;
  for (int i = 0; i < 16; ++i) {
    pan.tick(0.0, 0.0625);
    int32_t shown = -1;
    for (int32_t f = 0; f < n; ++f) shown = pan.skin == pan.sprite->getSkin(f) ? f : shown;
    frames.push_back(shown);
  }
  currentNetRole = nullptr;
  // In sixteenths of a second: up through every frame to the last half way, then back down.
  for (int i = 1; i < 16; ++i) {
    if (i <= 7)
      EXPECT_GE(frames[i], frames[i - 1]) << i;
    else
      EXPECT_LE(frames[i], frames[i - 1]) << i;
  }
  EXPECT_EQ(frames[0], 0);
  EXPECT_EQ(frames[7], n - 1) << "the last frame half way";
  EXPECT_EQ(frames[15], 0) << "the first again after a second";
}
