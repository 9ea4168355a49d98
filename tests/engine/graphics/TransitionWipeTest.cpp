// The screen stack's wipe: two black spiral arms that cover the screen in one second and uncover
// it in another.
#include <gtest/gtest.h>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/Context.h"
#include "support/GraphicsFixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

class TransitionWipeTest : public testing::Test {
 protected:
  TransitionWipeTest() { scene.addLast(wipe); }

  // The share of the screen that the wipe leaves black over a white one.
  double covered() {
    drawFrame(scene, kWhite);
    Picture p = readBackBuffer();
    size_t black = 0;
    for (uint32_t pixel : p.pixels) black += sameColour(pixel, 0xFF000000, 8);
    return static_cast<double>(black) / static_cast<double>(p.pixels.size());
  }

  // Declaration order matters: the engine is up before the scene and the wipe are made, and the
  // scene is destroyed before the engine.
  TestEngine engine{kWindowedConfig};
  Context scene;
  TransitionWipe* wipe = new TransitionWipe();
};

}  // namespace

TEST_F(TransitionWipeTest, ProgressFollowsTheTargetAtOneUnitPerSecondAndStopsOnIt) {
  wipe->target = 1.0f;
  for (int i = 0; i < 3; ++i) wipe->tick(0.0, 0.3);
  EXPECT_FLOAT_EQ(wipe->progress, 0.9f);
  // 0.9 + 0.3 would pass the target, so progress is held at exactly 1.0; likewise 0.5 - 0.7 below
  // ends at 0.0, not at -0.2.
  wipe->tick(0.0, 0.3);
  EXPECT_EQ(wipe->progress, 1.0f);
  wipe->tick(0.0, 0.3);
  EXPECT_EQ(wipe->progress, 1.0f);
  wipe->target = 0.0f;
  wipe->tick(0.0, 0.5);
  EXPECT_FLOAT_EQ(wipe->progress, 0.5f);
  wipe->tick(0.0, 0.7);
  EXPECT_EQ(wipe->progress, 0.0f);
}

TEST_F(TransitionWipeTest, TheArmsCoverTheScreenOverTheirSecondAndUncoverItAgain) {
  EXPECT_EQ(covered(), 0.0);  // open: nothing drawn
  wipe->target = 1.0f;
  wipe->tick(0.0, 0.5);
  const double half = covered();
  // Coverage is not in proportion to progress: half way through, clearly less than half of the
  // screen is black.
  EXPECT_GT(half, 0.25);
  EXPECT_LT(half, 0.45);
  wipe->tick(0.0, 0.5);
  EXPECT_EQ(covered(), 1.0);  // every pixel black
  wipe->target = 0.0f;
  wipe->tick(0.0, 0.25);
  const double threeQuarters = covered();
  EXPECT_GT(threeQuarters, half);
  EXPECT_LT(threeQuarters, 0.8);
  wipe->tick(0.0, 0.75);
  EXPECT_EQ(covered(), 0.0);
}

TEST_F(TransitionWipeTest, TheSoftEdgesNeedTheDetailLevelAndAWorkingAlphaOperation) {
  wipe->progress = 0.5f;
  // Counts each pixel that is not exactly white, so the partly blended ones of a soft edge count
  // too, which covered() leaves out unless they are nearly black.
  auto touched = [this] {
    drawFrame(scene, kWhite);
    Picture p = readBackBuffer();
    size_t n = 0;
    for (uint32_t pixel : p.pixels) n += pixel != kWhite;
    return n;
  };
  const size_t soft = touched();
  global->detailLevel = 0;
  const size_t hard = touched();
  EXPECT_LT(hard, soft);
  // A level above 0 again, so that a count equal to the hard one can only come from the alpha
  // flag.
  global->detailLevel = 1;
  kiv->pKivGraphics->bBrokenAlphaOp = true;
  EXPECT_EQ(touched(), hard);
}
