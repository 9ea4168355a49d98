/*
 * A fixed table pairs a medal number with a spot on the page, and the constructor makes one item
 * per entry with the current profile's count. The counts are taken once, when the page is built.
 */
#include "game/frontend/ContextMedals.h"

#include <algorithm>

#include "game/core/ProfileManager.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/MenuMedals.h"

namespace {

constexpr int kBackText = 9;

}  // namespace

// The number picks the count as well as the medal, so entries can be reordered without mixing up
// counts.
const ContextMedals::Place ContextMedals::PLACES[13] = {
    {10, 120, 75},  {11, -120, 75}, {12, 0, 120},    {0, -320, -100}, {1, -250, -100},
    {2, 0, -60},    {3, 280, -160}, {4, -260, 50},   {5, 275, 30},    {6, 270, 200},
    {7, -260, 200}, {8, 130, -115}, {9, -130, -115},
};

ContextMedals::ContextMedals() {
  MenuLayout::makeMenuPage(*this);
  MenuLayout::addTitle(*this, "Career Medals");
  MenuLayout::addCloseButton(*this, kBackText);
  const ProfileData& profile = ProfileManager::running->getCurrent();
  for (const Place& p : PLACES) {
    // A count read from a file is a number of awards: never fewer than none.
    const int32_t count = std::max(profile.medals[p.medal], 0);
    addLast(new MenuMedals(p.medal, p.x, p.y, 0, count));
  }
}
