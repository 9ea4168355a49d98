// A text that waits, fades in, lives, fades out and goes, with its drop shadow.
#include <gtest/gtest.h>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "engine/screen/Context.h"
#include "support/GraphicsFixture.h"
#include "support/TestFont.h"

namespace {

class TimedTextTest : public testing::Test {
 protected:
  // The text's frame on a grey screen.
  Picture draw(TimedText& text) {
    return drawWith(scene, kGrey, [&text] { text.render(); });
  }
  TimedText* add(float x, float y) {
    auto* t = new TimedText(x, y, 0, "AB", glyphs.font.get(), 0xFFFFFFFF);
    t->printFlags = 0;
    holder.addLast(t);
    return t;
  }

  static constexpr uint32_t kGrey = 0xFF808080;
  TestEngine engine{kWindowedConfig};
  Context scene;
  TestFont glyphs;
  KivBase holder;  // ticks its children and deletes the dead ones
};

}  // namespace

TEST_F(TimedTextTest, FadesInLivesAndFadesOutThenGoesAtTheFollowingTick) {
  TimedText* t = add(0, 0);
  t->lifetime = 2.0;
  t->fadeIn = 0.5;
  t->fadeOut = 0.5;
  const struct {
    double time;
    uint32_t alpha;
  } steps[] = {{0.25, 127}, {0.5, 255}, {0.75, 255}, {1.0, 255},
               {1.25, 255}, {1.5, 255}, {1.75, 127}, {2.0, 0}};
  for (const auto& s : steps) {
    holder.tick(0.0, 0.25);
    ASSERT_EQ(holder.getCount(), 1);
    EXPECT_DOUBLE_EQ(t->time, s.time);
    EXPECT_EQ(t->colour >> 24, s.alpha) << s.time;
    if (s.time == 1.0) {
      EXPECT_PIXEL(draw(*t), column(0), row(0), 0xFFFFFFFFu);
    }
  }
  EXPECT_PIXEL(draw(*t), column(0), row(0), kGrey);  // its lifetime has passed
  holder.tick(0.0, 0.25);
  EXPECT_EQ(holder.getCount(), 0);
}

TEST_F(TimedTextTest, ADelayedTextNeitherShowsNorAgesUntilItsDelayIsOver) {
  TimedText* t = add(0, 0);
  t->delay = 1.0;
  t->lifetime = 0.5;
  for (int i = 0; i < 3; ++i) holder.tick(0.0, 0.25);
  EXPECT_EQ(t->time, 0.0);
  EXPECT_PIXEL(draw(*t), column(0), row(0), kGrey);
  holder.tick(0.0, 0.25);  // the delay runs out and the text starts
  EXPECT_EQ(t->time, 0.25);
  EXPECT_PIXEL(draw(*t), column(0), row(0), 0xFFFFFFFFu);
  EXPECT_EQ(t->colour, 0xFFFFFFFFu);  // no fades: the colour stays

  TimedText* kept = add(0, 0);
  kept->bDeleteWhenDone = false;
  kept->lifetime = 0.25;
  for (int i = 0; i < 4; ++i) holder.tick(0.0, 0.25);
  EXPECT_EQ(holder.getCount(), 1);  // the other one went; this one stays, invisible
  EXPECT_PIXEL(draw(*kept), column(0), row(0), kGrey);
}

TEST_F(TimedTextTest, AnOpaqueTextCastsAQuarterBlackShadowFourPixelsBelow) {
  TimedText* t = add(-40, 20);
  Picture shadowed = draw(*t);
  EXPECT_PIXEL(shadowed, column(-40), row(20), 0xFFFFFFFFu);
  EXPECT_PIXEL(shadowed, column(-40), row(20 - 13), 0xFF606060u);  // grey under black at 64 / 255
  EXPECT_PIXEL(shadowed, column(-40), row(20 - 16), kGrey);
  t->bShadow = false;
  EXPECT_PIXEL(draw(*t), column(-40), row(20 - 13), kGrey);
  t->bShadow = true;
  global->detailLevel = 0;
  EXPECT_PIXEL(draw(*t), column(-40), row(20 - 13), kGrey);
}
