// The solo menu: what the current profile's savegames and unlocks offer, the difficulty kept with
// the profile, the career pages, and Next, which closes the menu under a local session that runs
// the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/TimedText.h"
#include "engine/net/Client.h"
#include "engine/net/Server.h"
#include "engine/net/SessionManager.h"
#include "game/core/GameController.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextMedals.h"
#include "game/frontend/ContextSoloMenu.h"
#include "game/frontend/ContextStatistics.h"
#include "game/frontend/ContextUnlockables.h"
#include "game/frontend/MenuButtonSetValue.h"
#include "game/session/ContextNetManager.h"
#include "support/GameWorld.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

constexpr int kEscape = 1;
// Where the screen map puts the buttons (x0 = 100 - fovWidth/2 = -300).
constexpr float kLeft = -300, kContinueY = 150, kNewY = 75, kCareerX = 222;

ProfileData& newProfile(const char* name) {
  ProfileManager::running->add(name);
  return ProfileManager::running->getCurrent();
}

class ContextSoloMenuTest : public testing::Test {
 protected:
  ContextSoloMenuTest() : profile(newProfile("Ann")) {}

  ContextSoloMenu* open() {
    screens.stack.push(&beneath);  // the game mode's place
    auto* menu = new ContextSoloMenu();
    screens.stack.push(menu);
    screens.frame();
    return menu;
  }
  // The text of the description line at that height, empty when there is none.
  static std::string lineAt(ContextSoloMenu& menu, float y) {
    for (KivBase* c = menu.firstChild(); c != nullptr; c = c->nextSibling())
      if (auto* t = dynamic_cast<TimedText*>(c);
          t != nullptr && t->position.y == y && t->position.x == kLeft + 30)
        return t->text;
    return "";
  }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  ProfileData& profile;
  Context beneath;
};

}  // namespace

// Without a savegame a new mission is the only choice; the difficulties follow the choice, and
// the hardest one its unlock too.
TEST_F(ContextSoloMenuTest, TheSavegamesAndTheUnlockDecideWhatCanBeChosen) {
  struct Case {
    bool wave, planet, unlocked;
    const char* continueLine;
  };
  const Case cases[] = {{false, false, false, ""},
                        {false, false, true, ""},
                        {true, false, false, "Continue your game from where you left off."},
                        {false, true, true, "Start at last visited star system."},
                        {true, true, true, "Continue your game from where you left off."}};
  for (const Case& c : cases) {
    profile.bSavegame[0] = c.wave;
    profile.bSavegame[1] = c.planet;
    profile.unlockEnabled[0] = c.unlocked ? 1 : 0;
    const bool saved = c.wave || c.planet;
    const std::string where = std::to_string(c.wave) + std::to_string(c.planet) + std::to_string(c.unlocked);
    ContextSoloMenu* menu = open();
    EXPECT_EQ(menu->continueButton->bDisabled, !saved) << where;
    EXPECT_EQ(menu->continueButton->disabledDescription, saved ? "" : "You don't have a saved mission yet.");
    EXPECT_EQ(menu->choice, saved ? ContextSoloMenu::CONTINUE : ContextSoloMenu::NEW_MISSION) << where;
    EXPECT_EQ(lineAt(*menu, 135), c.continueLine) << where;
    EXPECT_EQ(lineAt(*menu, 60),
              saved ? "WARNING: Any existing progress will be lost!" : "Select mission difficulty:")
        << where;
    for (int32_t choice : {ContextSoloMenu::CONTINUE, ContextSoloMenu::NEW_MISSION}) {
      screens.clickAt(kLeft, choice == ContextSoloMenu::CONTINUE ? kContinueY : kNewY);
      screens.frame();
      const bool offered = menu->choice == ContextSoloMenu::NEW_MISSION;
      EXPECT_EQ(menu->choice, saved ? choice : ContextSoloMenu::NEW_MISSION) << where;
      EXPECT_EQ(menu->rookieButton->bDisabled, !offered) << where << choice;
      EXPECT_EQ(menu->veteranButton->bDisabled, !offered) << where << choice;
      EXPECT_EQ(menu->superstarButton->bDisabled, !offered || !c.unlocked) << where << choice;
    }
    EXPECT_EQ(menu->superstarButton->disabledDescription, "This feature has not been unlocked.");
    screens.closeAll();
  }
}

// The difficulty buttons write the profile's difficulty; one read from elsewhere is brought back
// to the three.
TEST_F(ContextSoloMenuTest, TheDifficultyIsTheProfiles) {
  profile.difficulty = 7;
  ContextSoloMenu* menu = open();
  EXPECT_EQ(profile.difficulty, 2);
  EXPECT_EQ(menu->rookieButton->pValue, &profile.difficulty);
  struct Step {
    float y;
    int32_t difficulty;
  };
  const Step steps[] = {{-40, 1}, {0, 0}, {-80, 0} /* not unlocked */, {-40, 1}};
  for (const Step& s : steps) {
    screens.clickAt(kLeft + 80, s.y);
    EXPECT_EQ(profile.difficulty, s.difficulty) << s.y;
  }
  screens.closeAll();
  profile.difficulty = -3;
  open();
  EXPECT_EQ(profile.difficulty, 0);
}

TEST_F(ContextSoloMenuTest, TheCareerButtonsOpenTheCareerPages) {
  ContextSoloMenu* menu = open();
  screens.clickAt(kCareerX, 50);
  EXPECT_NE(dynamic_cast<ContextMedals*>(screens.top()), nullptr);
  screens.press({kEscape});
  screens.clickAt(kCareerX, 0);
  EXPECT_NE(dynamic_cast<ContextStatistics*>(screens.top()), nullptr);
  screens.press({kEscape});
  screens.clickAt(kCareerX, -50);
  EXPECT_NE(dynamic_cast<ContextUnlockables*>(screens.top()), nullptr);
  screens.clickAt(-300, -260);  // Back
  EXPECT_EQ(screens.top(), menu);
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), &beneath);
}

// A new mission forgets both checkpoints before the game starts; continuing keeps them.
TEST_F(ContextSoloMenuTest, NextStartsTheLocalSessionUnderWhichTheMenuCloses) {
  for (int32_t choice : {ContextSoloMenu::CONTINUE, ContextSoloMenu::NEW_MISSION}) {
    profile.bSavegame[0] = profile.bSavegame[1] = true;
    ContextSoloMenu* menu = open();
    menu->choice = choice;
    screens.click(menu->startButton);
    auto* session = dynamic_cast<ContextNetManager*>(screens.top());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->mode, ContextNetManager::MODE_LOCAL);
    EXPECT_FALSE(session->bKeywordMatch);
    EXPECT_EQ(currentSessionManager, session);
    EXPECT_TRUE(menu->bFinished);
    const bool kept = choice == ContextSoloMenu::CONTINUE;
    EXPECT_EQ(profile.bSavegame[0], kept) << choice;
    EXPECT_EQ(profile.bSavegame[1], kept) << choice;
    screens.closeAll();
  }
}

// The whole way from Next: the session serves and joins the local game, whose controller runs at
// the profile's difficulty; when the session ends, the player is back under the menu.
TEST_F(ContextSoloMenuTest, NextReachesARunningLocalGame) {
  profile.difficulty = 1;
  ContextSoloMenu* menu = open();
  screens.clickAt(-220, -40);
  screens.click(menu->startButton);
  auto* session = dynamic_cast<ContextNetManager*>(screens.top());
  ASSERT_NE(session, nullptr);
  for (int i = 0;
       i < 300 && !(session->state == ContextNetManager::PLAYING && session->client->root != nullptr); ++i)
    screens.frame();
  ASSERT_EQ(session->state, ContextNetManager::PLAYING);
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("> Play!"), std::string::npos);
  ASSERT_NE(hostingServer, nullptr);
  GameController* served = rootOf(*hostingServer)->getGameController();
  ASSERT_NE(served, nullptr);
  EXPECT_EQ(served->difficulty, 1);
  EXPECT_EQ(served->state, GameController::NEW_GAME);
  RootObject* root = rootOf(*hostingServer);
  ASSERT_NE(root->getOverlay(), nullptr) << "the story of a new game";
  {
    OnRole on(*hostingServer);
    root->removeOverlay();  // as the player's skip asks the server
  }
  for (int i = 0; i < 1000 && served->state < GameController::WAVE_START; ++i) screens.frame();
  EXPECT_EQ(served->state, GameController::WAVE_START) << "the game went on to its first wave";
  EXPECT_GT(served->time, 0.0);
  ASSERT_NE(rootOf(*session->client), nullptr);
  GameController* shown = rootOf(*session->client)->getGameController();
  ASSERT_NE(shown, nullptr) << "the game reached the player";
  EXPECT_EQ(shown->difficulty, 1);

  session->client->quitReason = 1;  // the pause menu's Quit
  screens.frames(3);
  EXPECT_EQ(screens.top(), &beneath);
  EXPECT_EQ(hostingServer, nullptr);
  EXPECT_EQ(currentSessionManager, nullptr);
}
