// The bar sprite drawn through the device: its frame, and its fill cut from the left by the value.
#include <gtest/gtest.h>

#include "engine/graphics/HudBar.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "support/GraphicsFixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kFrame = 0xFF404040, kFill = 0xFFFFFFFF;

// A 64 x 8 grey frame over a 40 x 4 white fill, centred on each other.
struct Bars {
  Bars()
      : engine(kWindowedConfig),
        sheet(loadTexture("bar.tga", 64, 16, [](int, int y) { return y < 8 ? kFrame : kFill; },
                          {{0, 0, 64, 8}, {0, 8, 40, 4}})) {}
  Picture draw(HudBar* bar) {
    scene.addLast(bar);
    drawFrame(scene, kBlack);
    scene.BasicLink::remove(bar);  // the bar is the test's own
    return readBackBuffer();
  }
  TestEngine engine;
  std::unique_ptr<Texture> sheet;
  Context scene;
};

}  // namespace

TEST(HudBar, TheFillGrowsFromTheLeftWithTheValueInTheBarsColour) {
  Bars b;
  HudBar bar(b.sheet.get(), 0, 1);
  bar.setPosition(100.0f, 50.0f, 0.0f);
  bar.colour = 0xFF00FF00;
  struct Case {
    float value;
    int filled;  // columns of the fill's 40
  };
  const Case cases[] = {{0.0f, 0}, {0.25f, 10}, {0.5f, 20}, {1.0f, 40}, {1.5f, 40}, {-1.0f, 0}, {0.5f, 20}};
  for (const Case& c : cases) {
    bar.setValue(c.value);
    EXPECT_EQ(bar.value, c.value) << "kept as set";
    Picture p = b.draw(&bar);
    const int left = column(100.0f - 20.0f), y = row(50.0f);
    for (int x = left; x < left + 40; ++x) {
      // The frame is tinted too: green over the frame, bright green over the fill.
      uint32_t expected = x < left + c.filled ? 0xFF00FF00 : 0xFF004000;
      EXPECT_PIXEL(p, x, y, expected) << c.value;
    }
    EXPECT_PIXEL(p, column(100.0f - 32.0f), y, 0xFF004000u) << "the frame's left end";
    EXPECT_PIXEL(p, column(100.0f - 33.0f), y, kBlack);
    EXPECT_PIXEL(p, left, row(50.0f) - 3, 0xFF004000u) << "the fill is 4 high";
  }
}

TEST(HudBar, WithoutAFrameOnlyTheFillShowsAndAHiddenBarShowsNothing) {
  Bars b;
  HudBar bar(b.sheet.get(), -1, 1);
  bar.setValue(1.0f);
  Picture p = b.draw(&bar);
  EXPECT_PIXEL(p, column(-20.0f), row(0.0f), kFill);
  EXPECT_PIXEL(p, column(19.0f), row(0.0f), kFill);
  EXPECT_PIXEL(p, column(-21.0f), row(0.0f), kBlack) << "no frame";
  EXPECT_PIXEL(p, column(0.0f), row(0.0f) - 3, kBlack);
  bar.bNoRender = true;
  Picture hidden = b.draw(&bar);
  EXPECT_PIXEL(hidden, column(0.0f), row(0.0f), kBlack);
}
