// What a player sees of the solo menu: every button and the career window where the screen map
// puts them (found by what disappears when each alone is not drawn). Runs on the windowless device
// and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/core/ProfileManager.h"
#include "game/frontend/ContextSoloMenu.h"
#include "game/frontend/MenuButtonSetValue.h"
#include "game/frontend/MenuWindow.h"
#include "support/GraphicsFixture.h"
#include "support/ScreenStack.h"

namespace {

bool differ(uint32_t a, uint32_t b) {
  return !sameColour(a, b, 8);
}

}  // namespace

TEST(ContextSoloMenuPicture, TheButtonsStandWhereTheScreenMapPutsThem) {
  FakeClock clock;
  TestEngine engine(kWindowedConfig);
  ScreenStack screens(clock);
  ProfileManager::running->add("Ann");
  ProfileManager::running->getCurrent().bSavegame[1] = true;
  auto* menu = new ContextSoloMenu();
  screens.stack.push(menu);
  pointAt(-390, -290);
  screens.frames(5);

  MenuWindow* career = nullptr;
  MenuButtonSetValue* newMission = nullptr;
  for (KivBase* c = menu->firstChild(); c != nullptr; c = c->nextSibling()) {
    if (auto* w = dynamic_cast<MenuWindow*>(c)) career = w;
    if (auto* b = dynamic_cast<MenuButtonSetValue*>(c); b != nullptr && b->caption == "Start new mission")
      newMission = b;
  }
  ASSERT_NE(career, nullptr);
  ASSERT_NE(newMission, nullptr);
  auto* back = static_cast<Renderable*>(menu->startButton->pPrev);  // added just before Next
  struct Case {
    Renderable* item;
    const char* name;
    int x, y;       // its centre in pixels
    int halfWidth;  // of its frame
    bool captionRight;
  };
  const Case cases[] = {{menu->continueButton, "Continue mission", 100, 150, 25, true},
                        {newMission, "Start new mission", 100, 225, 25, true},
                        {menu->rookieButton, "Rookie", 180, 300, 19, true},
                        {menu->veteranButton, "Veteran", 180, 340, 19, true},
                        {menu->superstarButton, "Superstar Hero", 180, 380, 19, true},
                        {career, "My career", 622, 300, 160, false},
                        {menu->medalsButton, "Medals", 622, 250, 128, false},
                        {menu->statisticsButton, "Statistics", 622, 300, 128, false},
                        {menu->unlockablesButton, "Unlockables", 622, 350, 128, false},
                        {back, "Back", 100, 560, 64, false},
                        {menu->startButton, "Next", 700, 560, 64, false}};
  drawFrame(*menu, 0xFF000000);
  const Picture all = readBackBuffer();
  for (const Case& c : cases) {
    c.item->bNoRender = true;
    drawFrame(*menu, 0xFF000000);
    const Picture without = readBackBuffer();
    c.item->bNoRender = false;
    int left = 10000, right = -1;
    for (int x = 0; x < 800; ++x)
      if (differ(all.at(x, c.y), without.at(x, c.y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    ASSERT_GE(right, 0) << c.name << " is drawn on its line";
    EXPECT_NEAR(left, c.x - c.halfWidth, 3) << c.name;
    if (!c.captionRight) {
      EXPECT_NEAR(right, c.x + c.halfWidth, 3) << c.name;
    }
    const int inside = c.x - c.halfWidth + 6;  // within the frame, clear of the caption
    EXPECT_TRUE(differ(all.at(inside, c.y), without.at(inside, c.y)))
        << c.name << " is drawn inside its frame";
  }
  EXPECT_TRUE(differ(all.at(100, 150), all.at(100, 225)))
      << "the enabled choice is brighter than the disabled";
}
