// The Hall of Fame from the main menu: Reset clears the table to its defaults and forgets the
// newest entry, OK goes back, and a won game shows as WIN.
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/MenuButton.h"
#include "support/FrontEnd.h"
#include "support/InputState.h"

TEST(ContextHighScores, ResetClearsTheTableAndOkGoesBack) {
  FrontEnd front;
  ProfileManager::running->add("Ann");
  front.skipToMainMenu();
  SavedSettings& s = *SavedSettings::running;
  std::strcpy(s.highScores[0].name, "Ann");
  s.highScores[0].score = 7654321;
  s.highScores[0].level = 121;
  ProfileManager::running->newestHighScore = 0;
  front.clickAt(0, -100);  // Hall of Fame
  auto* table = dynamic_cast<ContextHighScores*>(front.top());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->pBefore, static_cast<Context*>(global->pStarfield));
  EXPECT_EQ(ContextHighScores::levelText(s.highScores[0].level), "WIN");
  EXPECT_EQ(ContextHighScores::levelText(10), "10");
  front.stack().renderFrame();

  front.clickAt(table->pResetButton->position.x, table->pResetButton->position.y);
  EXPECT_EQ(s.highScores[0].score, 100000);
  EXPECT_EQ(s.highScores[9].score, 10000);
  EXPECT_STREQ(s.highScores[0].name, "");
  EXPECT_EQ(ProfileManager::running->newestHighScore, -1);
  EXPECT_EQ(front.top(), static_cast<Context*>(table));

  front.clickAt(0, -260);  // OK
  EXPECT_EQ(front.top(), static_cast<Context*>(global->pMainMenu));
}
