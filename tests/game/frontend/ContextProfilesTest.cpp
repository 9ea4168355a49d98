// The profile list over the screen beneath: Add and Delete within their limits, a click on a row
// making its profile current, the name entry that Add opens, and what the changes leave in the
// profiles and in the file they are saved to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextProfileName.h"
#include "game/frontend/ContextProfiles.h"
#include "game/frontend/MenuButton.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

constexpr int kKeyA = 30, kKeyN = 49, kEnter = 28, kEscape = 1;

class ContextProfilesTest : public testing::Test {
 protected:
  ContextProfilesTest() : profiles(*ProfileManager::running) {}

  // The main menu's place: a screen that stays under the list.
  ContextProfiles* open(const std::vector<std::string>& names) {
    for (const std::string& name : names) profiles.add(name);
    screens.stack.push(&beneath);
    auto* list = new ContextProfiles();
    screens.stack.push(list);
    screens.frame();
    return list;
  }
  // No screen and no profile left.
  void closeAll() {
    screens.closeAll();
    while (profiles.getCount() > 0) profiles.remove(0);
  }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  ProfileManager& profiles;
  Context beneath;
};

std::vector<std::string> names(int n) {
  std::vector<std::string> all;
  for (int i = 0; i < n; ++i) all.push_back("Player " + std::to_string(i));
  return all;
}

}  // namespace

// The list holds at most 8 from here (Add stops at 8) and never loses its last profile.
TEST_F(ContextProfilesTest, AddStopsAtEightAndDeleteSparesTheLastProfile) {
  struct Case {
    int count;
    bool addDisabled, deleteDisabled;
  };
  const Case cases[] = {
      {1, false, true}, {2, false, false}, {7, false, false}, {8, true, false}, {9, true, false}};
  for (const Case& c : cases) {
    ContextProfiles* list = open(names(c.count));
    EXPECT_EQ(list->addButton->bDisabled, c.addDisabled) << c.count;
    EXPECT_EQ(list->deleteButton->bDisabled, c.deleteDisabled) << c.count;
    screens.click(list->addButton);
    EXPECT_EQ(screens.top() != list, !c.addDisabled) << c.count << ": the name entry opens instead";
    closeAll();
  }
}

// Rows of 30 from y 150 down, from x -150 to short of 150: a row's top edge is on it, its bottom
// edge is the next row's top. Only a new press selects, and only a row that holds a profile.
TEST_F(ContextProfilesTest, AClickOnARowMakesItsProfileCurrent) {
  ContextProfiles* list = open({"Ann", "Bob", "Cyd"});
  struct Case {
    float x, y;
    int selected;  // -1: nothing is selected
  };
  const Case cases[] = {{-150, 150, 0}, {149.5f, 121, 0}, {0, 120, 1},     {0, 90, 2},   {0, 61, 2},
                        {0, 60, -1},    {150, 135, -1},   {-151, 135, -1}, {0, 151, -1}, {200, 135, -1}};
  for (const Case& c : cases) {
    profiles.setCurrent(2);
    profiles.newestHighScore = 4;  // a selection forgets it
    screens.clickAt(c.x, c.y);
    if (c.selected < 0) {
      EXPECT_EQ(profiles.currentProfile, 2) << c.x << ", " << c.y;
      EXPECT_EQ(profiles.newestHighScore, 4) << c.x << ", " << c.y;
    } else {
      EXPECT_EQ(profiles.currentProfile, c.selected) << c.x << ", " << c.y;
      EXPECT_EQ(profiles.newestHighScore, -1) << c.x << ", " << c.y;
    }
  }
  EXPECT_EQ(screens.top(), list);

  profiles.setCurrent(2);
  pointAt(0, 135);
  screens.frames(3);
  EXPECT_EQ(profiles.currentProfile, 2) << "pointing is no click";
  screens.clickAt(0, 135);
  profiles.setCurrent(2);
  screens.frame();
  EXPECT_EQ(profiles.currentProfile, 2) << "a held button is no new click";
}

TEST_F(ContextProfilesTest, DeleteRemovesTheCurrentProfileAndMovesTheLaterOnesUp) {
  ContextProfiles* list = open({"Ann", "Bob", "Cyd"});
  profiles.setCurrent(1);
  screens.click(list->deleteButton);
  EXPECT_EQ(profiles.getCount(), 2);
  EXPECT_EQ(profiles.getName(0), "Ann");
  EXPECT_EQ(profiles.getName(1), "Cyd");
  EXPECT_EQ(profiles.currentProfile, 1) << "the next profile moved into the current slot";
  screens.click(list->deleteButton);
  EXPECT_EQ(profiles.getCount(), 1);
  EXPECT_EQ(profiles.currentProfile, 0) << "past the last profile the first is current";
  screens.frame();
  EXPECT_TRUE(list->deleteButton->bDisabled);
  screens.click(list->deleteButton);
  EXPECT_EQ(profiles.getCount(), 1);
  EXPECT_EQ(screens.top(), list);
}

TEST_F(ContextProfilesTest, DoneAndEscapeCloseTheList) {
  ContextProfiles* list = open({"Ann"});
  screens.click(list->doneButton);
  EXPECT_EQ(screens.top(), &beneath);
  screens.stack.push(new ContextProfiles());
  screens.frame();
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), &beneath);
}

// Add closes the list and opens the name entry; the new profile is the current one, and both
// dialogs are gone at once.
TEST_F(ContextProfilesTest, AddOpensTheNameEntryInPlaceOfTheList) {
  ContextProfiles* list = open({"Ann"});
  screens.click(list->addButton);
  auto* entry = dynamic_cast<ContextProfileName*>(screens.top());
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(list->bFinished);
  screens.press({kKeyN});
  screens.press({kKeyA}, true);
  screens.press({kEnter});
  EXPECT_EQ(screens.top(), &beneath);
  EXPECT_EQ(profiles.getCount(), 2);
  EXPECT_EQ(profiles.getName(profiles.currentProfile), "nA");
}

// What the screens changed is what the manager holds and what it saves.
TEST_F(ContextProfilesTest, AddingSelectingAndDeletingReachTheSavedFile) {
  ContextProfiles* list = open({"Ann", "Bob"});
  screens.click(list->addButton);
  screens.press({kKeyN});
  screens.press({kEnter});
  list = new ContextProfiles();
  screens.stack.push(list);
  screens.frame();
  screens.clickAt(0, 135);  // Ann
  screens.click(list->deleteButton);
  screens.clickAt(0, 105);  // now n, in the second row
  screens.click(list->doneButton);

  EXPECT_EQ(profiles.getCount(), 2);
  EXPECT_EQ(profiles.getName(0), "Bob");
  EXPECT_EQ(profiles.getName(1), "n");
  EXPECT_EQ(profiles.currentProfile, 1);
  profiles.save();
  const std::vector<uint8_t> file = readBytes(ProfileManager::fileName());
  ProfileManager read(*SavedSettings::running);  // loads the file
  EXPECT_EQ(read.getCount(), 2);
  EXPECT_EQ(read.getName(0), "Bob");
  EXPECT_EQ(read.getName(1), "n");
  EXPECT_EQ(read.currentProfile, 1);
  EXPECT_EQ(read.profiles[1].id, profiles.profiles[1].id);
  EXPECT_EQ(file.size(), ProfileManager::SIZE);
}
