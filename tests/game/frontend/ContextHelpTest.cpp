// The help screen as a player meets it from the game mode page: its title over the menus' stars,
// two web buttons that end the game for their page, and Back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/Config.h"
#include "engine/graphics/TimedText.h"
#include "game/frontend/ContextHelp.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuButtonURL.h"
#include "support/FrontEnd.h"
#include "support/GameData.h"

TEST(ContextHelp, EachWebButtonEndsTheGameForItsPageAndBackLeavesTheScreen) {
  const std::string back = Language::current().get(9);
  const struct {
    std::string caption;
    float x, y;
    const char* description;
    const char* page;  // opened once the window has closed; none for Back
  } buttons[] = {
      {"Documentation", 0, 50, "Browse the game documentation", "./readme.htm"},
      {"On-line help", 0, 0, "Help on Ostrand studios' website",
       "https://www.vq4.example/vq4/onlinehelp.php"},
      {back, -300, -260, "", nullptr},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.caption);
    FrontEnd front;
    Config::writeText("HTTPfile", "webHost", "www.vq4.example");
    Context* under = front.top();
    auto* help = new ContextHelp();
    front.stack().push(help);
    front.frame();
    ASSERT_EQ(front.top(), help);
    EXPECT_EQ(help->pBefore, static_cast<Context*>(global->pStarfield)) << "over the menus' stars";
    std::vector<TimedText*> title = childrenOf<TimedText>(*help);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->text, "Help");
    EXPECT_EQ(title[0]->position.y, 250.0f);

    MenuButton* button = nullptr;
    for (MenuButton* m : childrenOf<MenuButton>(*help))
      if (m->caption == b.caption) button = m;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->position.x, b.x);
    EXPECT_EQ(button->position.y, b.y);
    EXPECT_EQ(button->description, b.description);
    if (b.page != nullptr)
      EXPECT_NE(dynamic_cast<MenuButtonURL*>(button), nullptr);
    else
      EXPECT_NE(dynamic_cast<MenuButtonClose*>(button), nullptr);
    front.clickAt(b.x, b.y);  // Back deletes the screen with its buttons
    if (b.page != nullptr) {
      EXPECT_EQ(global->exitURL, b.page);
      EXPECT_TRUE(front.stack().bQuit) << "the game ends for the page";
    } else {
      EXPECT_EQ(front.top(), under) << "back where the help was opened";
      EXPECT_EQ(global->exitURL, "");
      EXPECT_FALSE(front.stack().bQuit);
    }
  }
}
