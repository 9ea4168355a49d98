// The widgets' common behaviour (hover, highlight, colours, the description line, the caption) and
// a screen of widgets drawn through the device, checked where each widget stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuItem.h"
#include "game/frontend/MenuSlider.h"
#include "game/frontend/MenuToggle.h"
#include "game/frontend/MenuWindow.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"
#include "support/InputState.h"
#include "support/WidgetScreen.h"

namespace {

class MenuItemTest : public testing::Test {
 protected:
  MenuItemTest() : engine(kWindowedConfig) {}

  TestEngine engine;
  WidgetScreen ui;
};

// The brightest channel of a pixel.
int brightness(uint32_t argb) {
  return std::max({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF});
}

// Pixels of the rectangle (rows from the top) brighter than the level.
int litPixels(const Picture& p, int left, int top, int right, int bottom, int level = 40) {
  int lit = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) lit += brightness(p.at(x, y)) > level;
  return lit;
}

}  // namespace

// A 256 x 32 button at (100, -50): a press counts only on its frame, drawn and enabled, and once.
TEST_F(MenuItemTest, APressOnTheShownEnabledFrameIsOneClick) {
  struct Case {
    float x, y;
    bool disabled, hidden;
    bool hovered, clicked;
  };
  const Case cases[] = {{100, -50, false, false, true, true},   {227, -35, false, false, true, true},
                        {229, -50, false, false, false, false}, {100, -67, false, false, false, false},
                        {100, -50, true, false, true, false},   {100, -50, false, true, false, false}};
  for (const Case& c : cases) {
    MenuButton item(100, -50, 0, "Caption", "");
    item.bDisabled = c.disabled;
    item.bNoRender = c.hidden;
    pressMouseButton();
    ui.tick(item, c.x, c.y);
    EXPECT_EQ(item.bHovered, c.hovered) << c.x << "," << c.y;
    EXPECT_EQ(item.takeClicked(), c.clicked) << c.x << "," << c.y;
    EXPECT_FALSE(item.takeClicked()) << "a click is taken once";
    holdInput();
    ui.tick(item, c.x, c.y);
    EXPECT_FALSE(item.takeClicked()) << "holding the button is no new click";
  }
}

// The highlight follows the pointer at 4 per second within 0 and 1, and the colour blends from the
// normal to the hover colour with it; a disabled item keeps its disabled colour.
TEST_F(MenuItemTest, TheHighlightFadesAtFourPerSecondAndBlendsTheColour) {
  MenuItem item(0, 0, 0, "Volume", "The sound's volume.");
  ui.tick(item, 0, 0, 0.125);
  EXPECT_TRUE(item.bHovered);
  EXPECT_DOUBLE_EQ(item.highlight, 0.5);
  EXPECT_EQ(item.colour, 0xFFBFDFFFu);  // each channel half-way from 0xFF80C0FF to white, truncated
  ui.tick(item, 0, 0, 1.0);
  EXPECT_DOUBLE_EQ(item.highlight, 1.0);
  EXPECT_EQ(item.colour, item.colourHover);
  ui.tick(item, 300, 0, 0.0625);
  EXPECT_FALSE(item.bHovered);
  EXPECT_DOUBLE_EQ(item.highlight, 0.75);
  ui.tick(item, 300, 0, 5.0);
  EXPECT_DOUBLE_EQ(item.highlight, 0.0);
  EXPECT_EQ(item.colour, item.colourNormal);

  item.bForceHover = true;  // hovered wherever the pointer is
  ui.tick(item, 300, 0, 0.25);
  EXPECT_TRUE(item.bHovered);
  item.bDisabled = true;
  ui.tick(item, 300, 0, 0.25);
  EXPECT_EQ(item.colour, item.colourDisabled);
}

TEST_F(MenuItemTest, ACaptionLocationOutsideTheFourIsFatal) {
  MenuItem item(0, 0, 0, "Caption", "");
  item.captionLocation = 7;
  const std::string message = fatalMessage([&] { item.render(); });
  EXPECT_EQ(message.rfind("Error: Invalid caption location.\n Function: MenuItem::render()\n File: ", 0), 0u)
      << message;
  EXPECT_NE(message.find("MenuItem\n Line: "), std::string::npos) << message;
}

// A window with widgets on it, drawn through the device: each shows at its place, the disabled
// button dimmer than the enabled one, the hovered one with its description on the bottom line (a
// disabled one with its disabled text instead), the slider with one bar per unit, the toggle's
// check mark while it is on.
TEST_F(MenuItemTest, AWindowOfWidgetsDrawsEachWidgetWhereItStands) {
  Context& scene = ui.screen;
  scene.addLast(new MenuWindow(0, 100, 0, "Options", 600, 300, false));
  auto* enabled = new MenuButton(-150, 150, 0, "", "Starts a game.");
  auto* disabled = new MenuButton(150, 150, 0, "", "Starts a network game.");
  disabled->bDisabled = true;
  int32_t volume = 3;
  auto* slider = new MenuSlider(0, 50, 0, "", "", &volume, 0, 10);
  bool on = true;
  auto* toggle = new MenuToggle(0, -20, 0, "", "", &on);
  MenuItem* items[] = {enabled, disabled, slider, toggle};
  for (MenuItem* item : items) scene.addLast(item);
  auto draw = [&](float x, float y) {
    for (MenuItem* item : items) ui.tick(*item, x, y, 1.0);
    drawFrame(scene, 0xFF000000);
    return readBackBuffer();
  };
  const int bottomLine[4] = {0, 560, 800, 600};
  auto textOnBottomLine = [&](const Picture& p) {
    return litPixels(p, bottomLine[0], bottomLine[1], bottomLine[2], bottomLine[3]);
  };
  auto near = [](const Picture& p, float x, float y) {  // the brightest of the pixel and its neighbours
    int most = 0;
    for (int dx = -1; dx <= 1; ++dx) most = std::max(most, brightness(p.at(column(x) + dx, row(y))));
    return most;
  };

  const Picture idle = draw(-1000, -1000);
  EXPECT_PIXEL(idle, 50, 50, 0xFF000000);  // outside the window
  EXPECT_GT(litPixels(idle, 330, 70, 470, 92), 20) << "the window's caption near its top";
  EXPECT_GT(brightness(idle.at(column(-150), row(150))), brightness(idle.at(column(150), row(150))) + 15)
      << "the disabled button is drawn in its dimmer colour";
  for (int bar = 0; bar < 3; ++bar) EXPECT_GT(near(idle, -84.0f + 7.0f * bar, 50), 150) << "bar " << bar;
  EXPECT_LT(near(idle, -84.0f + 7.0f * 3, 50), 80) << "no fourth bar at 3 of 10";
  EXPECT_EQ(textOnBottomLine(idle), 0);
  const int checkMark = litPixels(idle, 390, 310, 410, 330, 120);
  EXPECT_GT(checkMark, 10);
  on = false;
  EXPECT_LT(litPixels(draw(-1000, -1000), 390, 310, 410, 330, 120), checkMark / 4)
      << "no check mark while off";

  EXPECT_GT(textOnBottomLine(draw(-150, 150)), 20) << "the hovered button's description";
  EXPECT_EQ(textOnBottomLine(draw(150, 150)), 0) << "a disabled button shows its (empty) disabled text";
  disabled->disabledDescription = "Configure the network first.";
  EXPECT_GT(textOnBottomLine(draw(150, 150)), 20);
}
