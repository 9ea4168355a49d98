#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/QuadFrame.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/SpeechBubble.h"
#include "support/GameData.h"
#include "support/GraphicsFixture.h"
#include "support/TestFont.h"

namespace {

// The bubble pictures as two plain squares and the test font (every 'B' 3 wide, 1 after each
// glyph but the space, which is 4, lines 15 high) as the tiny font: the layout alone.
struct Layout {
  Layout() {
    pictures = loadTexture("bubbles.tga", 128, 64, [](int, int) { return 0xFFFFFFFFu; },
                           {{0, 0, 64, 64}, {64, 0, 64, 64}});
    ResourceManager* resources = kiv->pResourceManager;
    resources->addResource("speechBubble:0", pictures->getSkin(0), false);
    resources->addResource("speechBubble:1", pictures->getSkin(1), false);
    resources->addResource("fontTiny", glyphs.font.get(), false);
  }
  TestEngine engine;
  TestFont glyphs;
  std::unique_ptr<Texture> pictures;
};

std::string bs(int n) {
  return std::string(static_cast<size_t>(n), 'B');
}

}  // namespace

TEST(SpeechBubble, TextIsLaidOutInLinesAndTheFrameSizedAroundThem) {
  Layout l;
  FontQuad* font = l.glyphs.font.get();
  // 119 + 5 + 142 units: exactly the wrap width of a third of 800.
  const std::string fits = bs(30) + " " + bs(34) + "E";
  ASSERT_EQ(font->measure(fits, false).width, 266);
  struct Case {
    std::string text;
    double seconds;
    std::vector<std::string> lines;
    double timeLeft;
  };
  const Case cases[] = {
      {"Hi", 0.0, {"Hi"}, 2.5},
      {"Hi", 4.0, {"Hi"}, 4.0},
      // 26 characters: a tenth of a second each; the last line keeps the appended space.
      {"Hello there|General Kenobi", 0.0, {"Hello there", "General Kenobi "}, 2.6},
      {"a||b", 0.0, {"a", "", "b "}, 2.5},
      {"|", 0.0, {"", " "}, 2.5},
      {bs(30) + " " + bs(30) + " " + bs(30), 0.0, {bs(30) + " " + bs(30), bs(30)}, 9.2},
      {fits, 0.0, {fits}, 6.6},
      {fits + " B", 0.0, {fits, "B"}, 6.8},
      {bs(30) + " " + bs(35) + "D B", 0.0, {bs(30), bs(35) + "D B"}, 6.9},
      // A word wider than the wrap width stands on a line of its own, however wide.
      {bs(80), 0.0, {bs(80)}, 8.0},
      {bs(80) + " x", 0.0, {bs(80), "x"}, 8.2},
      {"x " + bs(80), 0.0, {"x", bs(80)}, 8.2},
  };
  for (const Case& c : cases) {
    SpeechBubble bubble(0);
    bubble.setText(c.text, c.seconds);
    EXPECT_EQ(bubble.lines, c.lines) << c.text;
    EXPECT_NEAR(bubble.timeLeft, c.timeLeft, 1e-9) << c.text;
    int widest = 0;
    for (const std::string& line : c.lines) widest = std::max(widest, font->measure(line, false).width);
    const float w = std::max(static_cast<float>(widest + 20), 40.0f);
    const float h = std::max(static_cast<float>(16 * static_cast<int>(c.lines.size()) + 20), 40.0f);
    EXPECT_EQ(bubble.skin->width, w) << c.text;
    EXPECT_EQ(bubble.skin->height, h) << c.text;
    // Anchored at its bottom-left corner: it grows to the right and upwards from its position.
    EXPECT_EQ(bubble.skin->origin.x, -w / 2) << c.text;
    EXPECT_EQ(bubble.skin->origin.y, -h / 2) << c.text;
  }
}

TEST(SpeechBubble, AnEmptyTextHidesTheBubbleAndOnlyAnExpiringOneGoesWhenItsTimeIsUp) {
  Layout l;
  for (bool expires : {true, false}) {
    SpeechBubble bubble(1);
    EXPECT_EQ(bubble.timeLeft, 0.0) << "a new bubble is hidden";
    bubble.bAutoExpire = expires;
    bubble.setText("Vorplets!", 0.0);
    EXPECT_DOUBLE_EQ(bubble.timeLeft, 2.5);
    bubble.setText("", 3.0);
    EXPECT_EQ(bubble.timeLeft, 0.0);
    EXPECT_EQ(bubble.lines, std::vector<std::string>{"Vorplets!"}) << "the lines stay as they were";
    bubble.setText("Fire at will!", 1.0);
    for (int i = 0; i < 9; ++i) bubble.tick(0.0, 0.1);
    EXPECT_FALSE(bubble.bDead);
    bubble.tick(0.0, 0.11);
    EXPECT_EQ(bubble.bDead, expires);
    bubble.setText("Again", 0.5);
    EXPECT_GT(bubble.timeLeft, 0.0) << "a kept bubble shows again with a new text";
  }
}

// Drawn from the game's pictures and tiny font: the frame stands up and right of the bubble's
// position with the text inside, and at detail 1 a shadow 4 units below it.
TEST(SpeechBubble, TheFrameHoldsItsTextAndCastsAShadowWhereTheDetailAllowsIt) {
  TestEngine engine(kWindowedConfig);
  loadGameData();
  SavedSettings settings;
  SavedSettings* running = SavedSettings::running;
  SavedSettings::running = &settings;
  Context scene;
  auto* bubble = new SpeechBubble(0);
  scene.addLast(bubble);
  bubble->setPosition(-100.0f, -50.0f, 0.0f);
  bubble->setText("Fire at will!", 0.0);
  const auto w = static_cast<int>(bubble->skin->width), h = static_cast<int>(bubble->skin->height);
  const int left = column(-100.0f), bottom = row(-50.0f), top = bottom - h, right = left + w;
  const uint32_t grey = 0xFF808080;
  auto draw = [&](int detail) {
    settings.detailLevel = detail;
    drawFrame(scene, grey);
    return readBackBuffer();
  };
  auto count = [](const Picture& p, int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)>& is) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += is(p.at(x, y)) ? 1 : 0;
    return n;
  };
  auto isText = [](uint32_t c) { return sameColour(c, SpeechBubble::TEXT_COLOUR, 40); };
  auto isGrey = [grey](uint32_t c) { return sameColour(c, grey); };
  auto isShadow = [](uint32_t c) { return sameColour(c, 0xFF606060, 6); };

  Picture p = draw(1);
  EXPECT_PIXEL(p, left + 6, top + h / 3, 0xFFFFFFFFu);  // the frame's white inside its left edge
  EXPECT_EQ(count(p, right + 2, top, right + 30, bottom, isGrey), 28 * h) << "nothing right of the frame";
  EXPECT_EQ(count(p, left, top - 20, right, top, isGrey), 20 * w) << "nor above it";
  EXPECT_GT(count(p, left + 10, top + 10, right - 10, bottom - 10, isText), 20) << "the text inside";
  EXPECT_EQ(count(p, 0, 0, 800, top, isText) + count(p, 0, bottom, 800, 600, isText), 0) << "none outside";

  Picture plain = draw(0);
  EXPECT_PIXEL(plain, left + 6, top + h / 3, 0xFFFFFFFFu);
  EXPECT_EQ(count(plain, left, bottom, right + 4, bottom + 4, isGrey), 4 * (w + 4))
      << "no shadow at detail 0";
  // Where the frame leaves the grey alone, its copy 4 below darkens it by a quarter.
  int shadow = 0;
  for (int y = bottom - 14; y < bottom + 4; ++y)
    for (int x = left; x < right + 4; ++x) shadow += isGrey(plain.at(x, y)) && isShadow(p.at(x, y)) ? 1 : 0;
  EXPECT_GT(shadow, w) << "a quarter-black copy shows below the frame's lower edge";
  SavedSettings::running = running;
}
