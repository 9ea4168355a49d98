// The credits as a player meets them from the main menu: the version in the bottom right corner,
// the credits climbing the screen over the menus' stars, and the end after 119 s or at a key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/GameVersion.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "game/frontend/ContextCredits.h"
#include "game/frontend/ContextScroller.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "support/FrontEnd.h"
#include "support/InputState.h"

namespace {

// The credits pushed over the menus and made the top.
ContextCredits* openCredits(FrontEnd& front) {
  auto* credits = new ContextCredits();
  front.stack().push(credits);
  front.frame();
  return credits;
}

}  // namespace

TEST(ContextCredits, TheVersionStandsInTheCornerUnderTheClimbingCredits) {
  FrontEnd front;
  ContextCredits* credits = openCredits(front);
  ASSERT_EQ(front.top(), credits);
  EXPECT_EQ(credits->pBefore, static_cast<Context*>(global->pStarfield)) << "over the menus' stars";
  auto* version = dynamic_cast<TimedText*>(credits->firstChild());
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text, std::string("VQ4Yorn v") + GAME_VERSION);
  EXPECT_EQ(version->font, kiv->pResourceManager->get<FontQuad>("fontTiny"));
  EXPECT_EQ(version->colour, 0xFF0080FFu);
  EXPECT_EQ(version->position.x, 396.0f);
  EXPECT_EQ(version->position.y, -298.0f);
  EXPECT_EQ(version->printFlags, FontQuad::RIGHT_ALIGNED | FontQuad::BOTTOM)
      << "its right and bottom edges there";
  EXPECT_FALSE(version->bShadow);

  // The credits begin with the product's title line (three copies at growing depths).
  ASSERT_EQ(version->nextSibling(), credits->pScroller);
  std::vector<std::string> texts;
  for (KivBase* line = credits->pScroller->pText->firstChild(); line != nullptr; line = line->nextSibling())
    if (auto* t = dynamic_cast<TimedText*>(line)) texts.push_back(t->text);
  ASSERT_GE(texts.size(), 4u);
  for (int copy = 0; copy < 3; ++copy) EXPECT_EQ(texts[copy], Language::current().get(121));
  EXPECT_EQ(texts[3], Language::current().get(123)) << "then the subtitle";
}

TEST(ContextCredits, TheyEndAfter119SecondsOrSoonerAtFireEscapeOrAClick) {
  const struct {
    const char* what;
    std::function<void()> press;  // a second in; none: nothing is pressed
  } cases[] = {{"left alone", nullptr},
               {"Fire", [] { pressKeys({SavedOptions::fireKey()}); }},
               {"Escape", [] { pressKeys({1}); }},
               {"a click", pressMouseButton}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FrontEnd front;
    Context* under = front.top();
    ContextCredits* credits = openCredits(front);
    front.runUntil(*credits, 1.0);
    if (c.press) {
      c.press();
    } else {
      front.runUntil(*credits, 118.9);
      ASSERT_EQ(front.top(), credits) << "still on at 118.9 s";
    }
    // A few frames: a tenth of a second to the end of the 119 s, or to the key's frame.
    for (int i = 0; i < 5 && front.top() == credits; ++i) {
      front.frame();
      holdInput();
    }
    EXPECT_EQ(front.top(), under) << "back where they were opened";
    releaseInput();
  }
}
