// The unlockables page: one Off/On switch per slot bound to the current profile, which only an
// earned slot lets the player change.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/ProfileManager.h"
#include "game/frontend/ContextUnlockables.h"
#include "game/frontend/MenuChoice.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

TEST(ContextUnlockablesTest, AnEarnedSlotSwitchesAndAnUnearnedOneSaysWhyNot) {
  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  ProfileManager& profiles = *ProfileManager::running;
  profiles.add("Ann");
  ProfileData& p = profiles.getCurrent();
  p.unlockEarned[0] = p.unlockEarned[4] = true;
  p.unlockEnabled[4] = 1;

  auto* page = new ContextUnlockables();
  screens.stack.push(page);
  screens.frame();
  std::vector<MenuChoice*> items;
  for (KivBase* c = page->firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* m = dynamic_cast<MenuChoice*>(c)) items.push_back(m);
  ASSERT_EQ(items.size(), 7u);
  for (int slot = 0; slot < 7; ++slot) {
    MenuChoice* item = items[slot];
    EXPECT_EQ(item->pValue, &p.unlockEnabled[slot]);
    EXPECT_EQ(item->position.x, 64);
    EXPECT_EQ(item->position.y, 150 - 50 * slot);
    EXPECT_EQ(item->caption, ContextUnlockables::ITEMS[slot].caption);
    EXPECT_EQ(item->bDisabled, slot != 0 && slot != 4) << slot;
    EXPECT_EQ(item->valueText(), slot == 4 ? "On" : "Off");
    EXPECT_EQ(item->disabledDescription, "You haven't unlocked this item yet");
  }
  EXPECT_EQ(items[3]->description, "Shows % damage done for each wave");

  // The right arrow of a 128-wide item sits 24 in from its right end.
  for (int slot : {0, 1}) screens.clickAt(64 + 64 - 24, items[slot]->position.y);
  EXPECT_EQ(p.unlockEnabled[0], 1);
  EXPECT_EQ(p.unlockEnabled[1], 0) << "an unearned slot stays off";
  screens.clickAt(64 - 64 + 24, items[4]->position.y);
  EXPECT_EQ(p.unlockEnabled[4], 0);
}
