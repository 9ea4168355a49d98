// The speed test on the test's clock: three seconds of frames at a set rate, then the verdict
// against the 20 frames a second that network games need.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/graphics/HudBar.h"
#include "engine/screen/MessageViewer.h"
#include "game/frontend/ContextNetConfig.h"
#include "game/frontend/ContextSpeedTest.h"
#include "game/frontend/MenuButton.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

using Lines = std::vector<std::string>;

const Lines kStart = {"Your computer speed is now being measured.", "Please wait..."};

class ContextSpeedTestTest : public testing::Test {
 protected:
  // Not ticked yet: the test drives the frame clock from the first frame on.
  ContextSpeedTest* open() {
    screens.stack.push(&beneath);
    auto* page = new ContextSpeedTest();
    screens.stack.push(page);
    return page;
  }

  // One frame that took the time on the frame clock, as the game loop measures it.
  void frameOf(double seconds) {
    kiv->timer.previousTime = kiv->timer.lastTime;
    kiv->timer.lastTime += seconds;
    screens.stack.tickFrame(0.0, 0.0);
    holdInput();
  }
  // Frames of the given lengths, in turn, until the test is over (or a bound is reached).
  void measure(ContextSpeedTest* page, std::initializer_list<double> pattern) {
    for (int i = 0; i < 1000 && page->state == ContextSpeedTest::MEASURING; ++i)
      for (double seconds : pattern)
        if (page->state == ContextSpeedTest::MEASURING) frameOf(seconds);
  }
  static Lines lines(const ContextSpeedTest* page) {
    const auto& l = page->messages->getLines();
    return Lines(l.begin(), l.end());
  }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  Context beneath;
};

}  // namespace

TEST_F(ContextSpeedTestTest, NineteenFramesASecondAreNotEnough) {
  ContextSpeedTest* page = open();
  kiv->timer.lastTime = 1.0;
  EXPECT_EQ(lines(page), kStart);
  EXPECT_TRUE(page->nextButton->bDisabled);
  // Half way the bar shows half of the time left.
  for (int i = 0; i < 19 * 3 / 2 + 1; ++i) frameOf(1.0 / 19);
  EXPECT_NEAR(page->progressBar->value, 0.5f, 0.03f);
  EXPECT_FALSE(page->progressBar->bNoRender);
  measure(page, {1.0 / 19});
  Lines expected = kStart;
  expected.insert(expected.end(), {"Average frames per second: 19.0",
                                   "Your computer isn't fast enough to support network games.",
                                   "Your need at least 20 frames per second.", "Test failed."});
  EXPECT_EQ(lines(page), expected);
  EXPECT_EQ(page->state, ContextSpeedTest::DONE);
  EXPECT_TRUE(page->progressBar->bNoRender);
  EXPECT_TRUE(page->nextButton->bDisabled);
  const int32_t samples = page->sampleCount;
  frameOf(1.0 / 19);
  EXPECT_EQ(page->sampleCount, samples);
  screens.click(page->nextButton);
  EXPECT_EQ(screens.top(), page) << "no way on";
}

TEST_F(ContextSpeedTestTest, TwentyOneFramesASecondPassAndNextGoesOn) {
  ContextSpeedTest* page = open();
  kiv->timer.lastTime = 1.0;
  measure(page, {1.0 / 21});
  Lines expected = kStart;
  expected.insert(expected.end(), {"Average frames per second: 21.0", "Success."});
  EXPECT_EQ(lines(page), expected);
  EXPECT_GE(page->sampleCount, 63);
  EXPECT_FALSE(page->nextButton->bDisabled);
  screens.click(page->nextButton);
  EXPECT_NE(dynamic_cast<ContextNetConfig*>(screens.top()), nullptr);
}

// Three frames at 16 and one at 32 average exactly 20; the test ends on the last of fourteen such
// groups (all the times are exact in binary), so the average is exactly the bound.
TEST_F(ContextSpeedTestTest, AnAverageOfExactlyTwentyPasses) {
  ContextSpeedTest* page = open();
  kiv->timer.lastTime = 1.0;
  measure(page, {1.0 / 32, 1.0 / 16, 1.0 / 16, 1.0 / 16});
  EXPECT_EQ(page->sampleCount, 56);
  EXPECT_EQ(page->fpsTotal / static_cast<float>(page->sampleCount), 20.0f);
  EXPECT_EQ(lines(page).back(), "Success.");
  EXPECT_EQ(lines(page)[2], "Average frames per second: 20.0");
  EXPECT_FALSE(page->nextButton->bDisabled);
}
