// The text scroller: where its lines start, how they climb and fade at the top and the bottom of
// the screen, when they go, and the darker copies that only the detail setting adds.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "game/frontend/ContextScroller.h"
#include "support/FrontEnd.h"

namespace {

class ContextScrollerTest : public testing::Test {
 protected:
  // One frame of the scroller alone, dt long.
  void step(double dt) {
    kiv->timer.previousTime = kiv->timer.lastTime;
    kiv->timer.lastTime += dt;
    scroller.tickFrame(0.0, 0.0);
  }
  TimedText* line(int i) { return childrenOf<TimedText>(*scroller.pText).at(static_cast<size_t>(i)); }
  FontQuad* medium() { return kiv->pResourceManager->get<FontQuad>("fontMedium"); }

  FrontEnd front;
  ContextScroller scroller;
};

}  // namespace

// The screen shows y from -600 (bottom) to 0 (top) at depth 0 on the field of 800 by 600.
TEST_F(ContextScrollerTest, LinesFadeInAboveTheBottomAndOutBelowTheTopAndGoWellAboveIt) {
  global->detailLevel = 0;
  scroller.addLine("x", "");
  EXPECT_FLOAT_EQ(line(0)->position.y, 32.0f - 300.0f);
  const struct {
    float y;
    uint32_t alpha;
    bool dead;
  } cases[] = {
      {-300, 255, false}, {-64, 127, false},  {-0.5f, 0, false}, {10, 0, false},   {64.5f, 0, true},
      {-440, 255, false}, {-500, 135, false}, {-568, 0, false},  {-590, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    line(0)->position.y = c.y;
    line(0)->bDead = false;
    step(0.0);
    EXPECT_EQ(line(0)->colour >> 24, c.alpha);
    EXPECT_EQ(line(0)->bNoRender, c.alpha == 0);
    EXPECT_EQ(line(0)->bDead, c.dead);
  }
  line(0)->position.y = -300;
  line(0)->bDead = false;
  step(0.25);
  EXPECT_FLOAT_EQ(line(0)->position.y, -295.0f) << "20 units a second upwards";
}

TEST_F(ContextScrollerTest, DetailAddsADarkerCopyBehindEachLineAndTwoColumnsStraddleTheCentre) {
  const float lineStep = static_cast<float>(medium()->lineHeight) * 1.15f;
  global->detailLevel = 0;
  scroller.addLine("Alone", "");
  global->detailLevel = 1;
  scroller.addLine("Left", "Right");
  scroller.addLine("", "");
  ASSERT_EQ(childrenOf<TimedText>(*scroller.pText).size(), 1u + 2 + 2);
  EXPECT_EQ(line(0)->text, "Alone");
  EXPECT_EQ(line(0)->colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(line(0)->position.x, 0.0f);
  EXPECT_EQ(line(0)->printFlags, 1u) << "centred";
  for (int i : {1, 2}) {
    EXPECT_EQ(line(i)->text, "Left      Right");
    EXPECT_FLOAT_EQ(line(i)->position.x, -static_cast<float>(medium()->measure("Left   ", false).width));
    EXPECT_EQ(line(i)->printFlags, 0u) << "left-aligned";
    EXPECT_FLOAT_EQ(line(i)->position.y, 32.0f - 300.0f - lineStep);
  }
  EXPECT_FLOAT_EQ(line(1)->position.z, 5.0f);
  EXPECT_EQ(line(1)->colour, 0xFF808080u);
  EXPECT_FLOAT_EQ(line(2)->position.z, 0.0f);
  EXPECT_EQ(line(3)->text, "");
  EXPECT_FLOAT_EQ(scroller.nextLineY, 32.0f - 300.0f - 3 * lineStep);
}

// The credits: the title thrice, then 56 lines from the language table.
TEST_F(ContextScrollerTest, TheCreditsAreATitleAndFiftySixLines) {
  global->detailLevel = 0;
  scroller.addCredits();
  EXPECT_EQ(childrenOf<TimedText>(*scroller.pText).size(), 3u + 56);
}
