// The Hall of Fame from the main menu: Reset clears the table to its defaults and forgets the
// newest entry, OK goes back, and a won game shows as WIN.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/ContextScoreUpload.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuButtonURL.h"
#include "game/frontend/MenuScreens.h"
#include "support/FrontEnd.h"
#include "support/InputState.h"
#include "support/WebHostCases.h"

// Drives the high score screen with clicks at screen coordinates and compares what it shows with
// the entries in SavedSettings::running. The first test walks there by hand, while the others use
// HallOfFame, which keeps the front end and the open screen together. Row texts come from
// functions that need no open screen, but a row's colour depends on ProfileManager's
// newestHighScore and on the time last given to tickContents. The upload test also swaps the
// function that makes the network wizard, which HallOfFame puts back.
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

namespace {

using Row = ContextHighScores::Row;

// The Hall of Fame opened from the main menu.
struct HallOfFame {
  // The profile must exist before the main menu comes up: without a player the name entry would
  // cover the menu and take the click meant for the Hall of Fame.
  HallOfFame() {
    ProfileManager::running->add("Ann");
    front.skipToMainMenu();
    open();
  }
  // From the main menu.
  void open() {
    // If some other screen is on top after the click, the cast leaves table null, so the tests
    // assert it before use.
    front.clickAt(0, -100);
    table = dynamic_cast<ContextHighScores*>(front.top());
  }
  // Back to the main menu.
  void close() { front.clickAt(0, -260); }
  // netWizardMaker is static and outlives the test. Restoring it here also covers a test that
  // returns early from a failed ASSERT.
  ~HallOfFame() { MenuScreens::netWizardMaker = &MenuScreens::makeNetWizard; }
  void click(const MenuButton* b) { front.clickAt(b->position.x, b->position.y); }

  FrontEnd front;
  ContextHighScores* table = nullptr;
};

}  // namespace

TEST(ContextHighScores, AFreshTableShowsTenEmptyNamesFromAHundredThousandDown) {
  HallOfFame h;
  ASSERT_NE(h.table, nullptr);
  SavedSettings::running->resetHighScores();
  // Each row is name, level, score. Entry i has level 10 - i and ten thousand points per level, so
  // entry 3 reads "7" and "70,000"; an empty name is shown as three dots.
  const std::vector<Row> expected = {{"...", "10", "100,000"}, {"...", "9", "90,000"}, {"...", "8", "80,000"},
                                     {"...", "7", "70,000"},   {"...", "6", "60,000"}, {"...", "5", "50,000"},
                                     {"...", "4", "40,000"},   {"...", "3", "30,000"}, {"...", "2", "20,000"},
                                     {"...", "1", "10,000"}};
  for (int i = 0; i < SavedSettings::HIGHSCORE_COUNT; ++i) {
    EXPECT_EQ(ContextHighScores::rowOf(SavedSettings::running->highScores[i]), expected[i]) << i;
    EXPECT_EQ(h.table->rowColour(i), 0xFFFFFFFFu) << "no newest entry";
  }
}

// The world-wide table is a page of the game's web host, opened once the game has closed, with the
// scheme that the requests use however the host is written.
TEST(ContextHighScores, TheWorldWideScoresAreAPageOfTheWebHost) {
  HallOfFame h;
  for (const WebHostCase& c : kWebHostCases) {
    SCOPED_TRACE(c.host);
    // The constructor has already opened the screen, so even the first round has one to close. The
    // host is written while the screen is away, so that the button is read from a screen opened
    // after the change.
    h.close();
    Config::writeText("HTTPfile", "webHost", c.host);
    h.open();
    ASSERT_NE(h.table, nullptr);
    std::vector<MenuButtonURL*> pages = childrenOf<MenuButtonURL>(*h.table);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->caption, "World-wide scores");
    EXPECT_EQ(pages[0]->url, std::string(c.base) + "/vq4/highscoretable.php");
  }
}

TEST(ContextHighScores, AWonGameReadsWinAndTheNewestLinePulsesBetweenTwoGreens) {
  HallOfFame h;
  ASSERT_NE(h.table, nullptr);
  SavedSettings::HighScoreEntry won;
  std::strcpy(won.name, "Ann");
  won.score = 1234567;
  won.level = 121;
  EXPECT_EQ(ContextHighScores::rowOf(won), (Row{"Ann", "WIN", "1,234,567"}));
  // 121 is the level that reads WIN; 120, one below it, must still print as a number.
  won.level = 120;
  EXPECT_EQ(ContextHighScores::rowOf(won).level, "120");

  ProfileManager::running->newestHighScore = 2;
  const double pi = 3.14159265358979;
  // The first argument is a point in time, not a step to add: 16 * 3pi/32 is 3pi/2, where the sine
  // is -1, and 16 * pi/32 is pi/2, where it is 1. Added up, the two calls would reach 2pi and a
  // sine of 0. Between the extremes red runs from 80 to C0 and blue from 00 to 80.
  h.table->tickContents(3 * pi / 32, 0);  // sin(16 t) = -1
  EXPECT_EQ(h.table->rowColour(2), 0xFF80FF00u);
  h.table->tickContents(pi / 32, 0);  // sin(16 t) = 1
  EXPECT_EQ(h.table->rowColour(2), 0xFFC0FF80u);
  EXPECT_EQ(h.table->rowColour(1), 0xFFFFFFFFu);
  EXPECT_EQ(h.table->rowColour(3), 0xFFFFFFFFu);
}

TEST(ContextHighScores, UploadGoesThroughTheWizardUntilTheNetworkIsConfigured) {
  HallOfFame h;
  ASSERT_NE(h.table, nullptr);
  SavedSettings::running->bNetworkConfigured = false;
  h.front.frame();

  struct Wizard : Context {
    // The test keeps no pointer to delete, so the wizard asks to be deleted when it is popped.
    Wizard() { bDeleteWhenPopped = true; }
  };
  MenuScreens::netWizardMaker = [] { return static_cast<Context*>(new Wizard()); };
  h.front.frame();
  ASSERT_FALSE(h.table->pUploadButton->bDisabled);
  h.click(h.table->pUploadButton);
  ASSERT_NE(dynamic_cast<Wizard*>(h.front.top()), nullptr);
  // This Wizard changes no settings itself, so the test sets the flag before finishing it. The
  // same button must then lead to the upload screen.
  SavedSettings::running->bNetworkConfigured = true;
  h.front.top()->bFinished = true;
  h.front.frame();
  ASSERT_EQ(h.front.top(), static_cast<Context*>(h.table));
  h.click(h.table->pUploadButton);
  EXPECT_NE(dynamic_cast<ContextScoreUpload*>(h.front.top()), nullptr);
}
