/*
 * Fills the page in the constructor: title and close button first, then one switch per slot, with
 * the same index picking the table row and the entries of the profile's two unlock arrays. Each
 * switch is handed the address of its profile entry, so the current profile must stay in place
 * while the page lives.
 */
#include "game/frontend/ContextUnlockables.h"

#include "game/core/ProfileManager.h"
#include "game/frontend/MenuChoice.h"
#include "game/frontend/MenuLayout.h"

namespace {

constexpr int kBackText = 9;
constexpr int kOffText = 7;  // then 8, "On"

}  // namespace

const ContextUnlockables::Item ContextUnlockables::ITEMS[7] = {
    {150, "Superstar hero difficulty", "Allow selection of the most difficult setting"},
    {100, "Damage indicator", "Shows damage inflicted to your enemies"},
    {50, "Points indicator", "Shows points awarded to player"},
    {0, "Progress indicator", "Shows % damage done for each wave"},
    {-50, "Secret weapon", "Allows use of the super-secret fork weapon"},
    {-100, "Super-secret mine bombs", "Launches super-secret mine bombs instead of missiles"},
    {-150, "Clupea harengus (red)",
     "Top secret. Nobody knows what it does, not even the people who built it"},
};

ContextUnlockables::ContextUnlockables() {
  MenuLayout::makeMenuPage(*this);
  MenuLayout::addTitle(*this, "Career Unlockables");
  MenuLayout::addCloseButton(*this, kBackText);
  ProfileData& profile = ProfileManager::running->getCurrent();
  // The slot count must not exceed the 7 rows of ITEMS, which are indexed without a check.
  for (int slot = 0; slot < ProfileData::UNLOCKABLES; ++slot)
    addItem(64, ITEMS[slot].y, ITEMS[slot].caption, ITEMS[slot].description, &profile.unlockEnabled[slot],
            !profile.unlockEarned[slot]);
}

MenuChoice* ContextUnlockables::addItem(float x, float y, const std::string& caption,
                                        const std::string& description, int32_t* onOff, bool disabled) {
  // Range 0 to 1 from string 7: value 0 shows string 7, value 1 string 8.
  auto* item = new MenuChoice(x, y, 0, caption, description, onOff, 0, 1, kOffText);
  item->setWidth(128);
  item->bDisabled = disabled;
  item->disabledDescription = "You haven't unlocked this item yet";
  addLast(item);
  return item;
}
