// The career medals page: every medal at its place with the current profile's count, the
// campaign trophies first so the others draw over them.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/ProfileManager.h"
#include "game/frontend/ContextMedals.h"
#include "game/frontend/MenuMedals.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

TEST(ContextMedalsTest, EveryMedalStandsAtItsPlaceWithTheProfilesCount) {
  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  ProfileManager& profiles = *ProfileManager::running;
  profiles.add("Ann");
  ProfileData& p = profiles.getCurrent();
  for (int i = 0; i < ProfileData::MEDALS; ++i) p.medals[i] = i;
  p.medals[4] = -3;  // changed after loading: no count below none is shown

  ContextMedals page;
  std::vector<MenuMedals*> medals;
  for (KivBase* c = page.firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* m = dynamic_cast<MenuMedals*>(c)) medals.push_back(m);
  struct Expected {
    int medal;
    float x, y;
  };
  const Expected expected[] = {{10, 120, 75},   {11, -120, 75}, {12, 0, 120},   {0, -320, -100},
                               {1, -250, -100}, {2, 0, -60},    {3, 280, -160}, {4, -260, 50},
                               {5, 275, 30},    {6, 270, 200},  {7, -260, 200}, {8, 130, -115},
                               {9, -130, -115}};
  ASSERT_EQ(medals.size(), 13u);
  for (size_t i = 0; i < medals.size(); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(medals[i]->medalIndex, e.medal) << "made as number " << i;
    EXPECT_EQ(medals[i]->position.x, e.x) << e.medal;
    EXPECT_EQ(medals[i]->position.y, e.y) << e.medal;
    EXPECT_EQ(medals[i]->medalCount, e.medal == 4 ? 0 : e.medal) << e.medal;
  }
}
