// The name entry: what typing puts into the name, its limit, the blinking cursor that keeps the
// line still, and the new profile that Enter or OK makes; nothing else closes it.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextProfileName.h"
#include "game/frontend/MenuButton.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

constexpr int kEscape = 1, kKey5 = 6, kBackspace = 14, kTab = 15, kKeyQ = 16, kEnter = 28, kKeyA = 30,
              kGrave = 41, kBackslash = 43, kSpace = 57, kF1 = 59;

class ContextProfileNameTest : public testing::Test {
 protected:
  ContextProfileNameTest() : entry(new ContextProfileName()) {
    screens.stack.push(&beneath);
    screens.stack.push(entry);
    screens.frame();
  }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  Context beneath;
  ContextProfileName* entry;
};

}  // namespace

// Printable ASCII but the grave accent and the tilde; "%" and "|" are letters of a name like any
// other; Backspace takes the last one and does nothing on an empty name.
TEST_F(ContextProfileNameTest, TypingKeepsTheAllowedCharacters) {
  struct Step {
    int key;
    bool shifted;
    const char* after;
  };
  const Step steps[] = {{kBackspace, false, ""}, {kKeyA, true, "A"},         {kGrave, false, "A"},
                        {kGrave, true, "A"},     {kKey5, true, "A%"},        {kBackslash, true, "A%|"},
                        {kTab, false, "A%|"},    {kEscape, false, "A%|"},    {kF1, false, "A%|"},
                        {kSpace, false, "A%| "}, {kBackspace, false, "A%|"}, {kKeyQ, false, "A%|q"}};
  for (const Step& s : steps) {
    screens.press({s.key}, s.shifted);
    EXPECT_EQ(entry->name, s.after) << s.key << (s.shifted ? " with Shift" : "");
  }
  EXPECT_EQ(screens.top(), entry) << "Escape does not close the name entry";
  for (char c = 0; c < 127; ++c)
    EXPECT_EQ(ContextProfileName::isAllowed(c), c >= ' ' && c != '`' && c != '~') << static_cast<int>(c);
  EXPECT_FALSE(ContextProfileName::isAllowed(static_cast<char>(0xE9)));
}

TEST_F(ContextProfileNameTest, TheNameStopsAtFifteenCharacters) {
  for (int i = 0; i < 17; ++i) screens.press({kKeyQ});
  EXPECT_EQ(entry->name, std::string(15, 'q'));
  screens.press({kBackspace});
  screens.press({kKeyA});
  EXPECT_EQ(entry->name, std::string(14, 'q') + "a");
}

// The cursor shows in every other eighth of a second of the screen's clock; the line is centred
// with it either way.
TEST_F(ContextProfileNameTest, TheCursorBlinksWhileTheLineStandsStill) {
  screens.press({kKeyA});
  const int width = entry->nameText->font->measure("a_", false).width;
  int shown = 0, hidden = 0;
  for (int i = 0; i < 50; ++i) {
    screens.frame();
    const bool even = static_cast<int>(entry->time * 8) % 2 == 0;
    EXPECT_EQ(entry->nameText->text, even ? "a_" : "a") << entry->time;
    EXPECT_EQ(entry->nameText->position.x, -static_cast<float>(width / 2));
    EXPECT_EQ(entry->nameText->position.y, 50);
    ++(even ? shown : hidden);
  }
  EXPECT_GT(shown, 10);
  EXPECT_GT(hidden, 10);
}

TEST_F(ContextProfileNameTest, EnterOrOkMakesTheProfileOnlyWithAName) {
  ProfileManager& profiles = *ProfileManager::running;
  SavedSettings::running->bInGameHelp = false;
  screens.press({kEnter});
  screens.click(entry->okButton);
  EXPECT_TRUE(entry->okButton->bDisabled);
  EXPECT_EQ(profiles.getCount(), 0);
  EXPECT_EQ(screens.top(), entry);

  screens.press({kKey5}, true);
  EXPECT_FALSE(entry->okButton->bDisabled);
  screens.click(entry->okButton);
  EXPECT_EQ(screens.top(), &beneath);
  ASSERT_EQ(profiles.getCount(), 1);
  EXPECT_EQ(profiles.getName(profiles.currentProfile), "%");
  EXPECT_TRUE(SavedSettings::running->bInGameHelp);
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("Changing profile to '%'..."), std::string::npos);
}

// Quick typing gives several letters in one frame: all of them, with their case, in order; Enter
// among them makes the profile of what came before it.
TEST_F(ContextProfileNameTest, EverythingTypedBetweenTwoFramesIsTakenInOrder) {
  screens.type("NewbieXAbCd");
  EXPECT_EQ(entry->name, "NewbieXAbCd");
  screens.type("\b\bX\rand the rest");
  EXPECT_EQ(screens.top(), &beneath);
  EXPECT_EQ(ProfileManager::running->getName(0), "NewbieXAbX");
}

TEST_F(ContextProfileNameTest, EnterMakesTheProfileWhereverThePointerIs) {
  screens.press({kKeyA});
  pointAt(300, 250);
  screens.press({kEnter});
  EXPECT_EQ(screens.top(), &beneath);
  EXPECT_EQ(ProfileManager::running->getName(0), "a");
}
