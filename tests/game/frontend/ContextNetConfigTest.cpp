// The network configuration page: the connection sets the most players a game may have, which the
// player can only lower; Next goes on to the location map, Cancel keeps what was changed.
#include <gtest/gtest.h>

#include "game/core/SavedSettings.h"
#include "game/frontend/ContextLocationMap.h"
#include "game/frontend/ContextNetConfig.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuChoice.h"
#include "game/frontend/MenuCountry.h"
#include "game/frontend/MenuNumber.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

// Opens the page over an empty screen, clicks the arrows of its items and reads the outcome from
// SavedSettings::running. The items point straight into those settings, so a click takes effect at
// once and leaving the page has nothing to undo. A change of connection writes both the saved
// number of players and the upper limit of the item that edits it.
constexpr int kEscape = 1;
// The arrows of the 256-wide items at x 0 stand 24 in from their ends.
constexpr float kLeftArrow = -104, kRightArrow = 104;
constexpr float kConnectionY = 100, kMaxPlayersY = 50;

// Members are built in the order declared, so clock must stay ahead of screens, which is
// constructed with it.
class ContextNetConfigTest : public testing::Test {
 protected:
  static SavedSettings& settings() { return *SavedSettings::running; }

  ContextNetConfig* open() { return screens.open(beneath, new ContextNetConfig()); }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  Context beneath;
};

}  // namespace

TEST_F(ContextNetConfigTest, TheItemsAreBoundToTheSettings) {
  // Two players is below what T1/LAN carries, so the 4 expected further down shows that opening
  // the page replaces the saved number.
  settings().connectionType = 3;
  settings().maxPlayers = 2;
  ContextNetConfig* page = open();
  EXPECT_EQ(page->connectionItem->pValue, &settings().connectionType);
  EXPECT_EQ(page->connectionItem->valueText(), "T1/LAN");
  EXPECT_EQ(page->maxPlayersItem->pValue, &settings().maxPlayers);
  EXPECT_EQ(page->countryItem->pValue, &settings().countryIndex);
  EXPECT_EQ(page->countryItem->caption, "Your country");
  EXPECT_EQ(page->countryItem->position.x, 128);
  EXPECT_EQ(page->countryItem->position.y, -50);
  EXPECT_EQ(settings().maxPlayers, 4) << "the connection's most players at the start";
  EXPECT_EQ(page->maxPlayersItem->maximum, 4);
}

// Dial-up and ISDN carry two players, Cable/ADSL three, T1/LAN four; within that the player lowers.
TEST_F(ContextNetConfigTest, TheConnectionSetsAndLimitsTheMostPlayers) {
  ContextNetConfig* page = open();
  EXPECT_EQ(settings().connectionType, 0);
  EXPECT_EQ(settings().maxPlayers, 2);
  EXPECT_EQ(page->maxPlayersItem->maximum, 2);
  // Indexed by connection type. Entry 0 is the state checked just above, so the loop starts at 1,
  // and each click must raise the number to the new limit by itself.
  const int most[] = {2, 2, 3, 4};
  for (int type = 1; type <= 3; ++type) {
    screens.clickAt(kRightArrow, kConnectionY);
    EXPECT_EQ(settings().connectionType, type);
    EXPECT_EQ(settings().maxPlayers, most[type]) << type;
    EXPECT_EQ(page->maxPlayersItem->maximum, most[type]) << type;
  }
  screens.clickAt(kLeftArrow, kConnectionY);  // Cable/ADSL: 2 to 3
  EXPECT_EQ(settings().maxPlayers, 3);
  screens.clickAt(kLeftArrow, kMaxPlayersY);
  EXPECT_EQ(settings().maxPlayers, 2);
  screens.clickAt(kLeftArrow, kMaxPlayersY);
  EXPECT_EQ(settings().maxPlayers, 2) << "never below two";
  // From two, the first click gives three and the second meets the Cable/ADSL limit.
  screens.clickAt(kRightArrow, kMaxPlayersY);
  screens.clickAt(kRightArrow, kMaxPlayersY);
  EXPECT_EQ(settings().maxPlayers, 3) << "never above the connection's";
  screens.clickAt(kRightArrow, kConnectionY);  // back to T1/LAN
  EXPECT_EQ(settings().maxPlayers, 4);
}

TEST_F(ContextNetConfigTest, NextGoesToTheMapAndCancelKeepsTheChanges) {
  ContextNetConfig* page = open();
  // Two clicks take the type from 0 to 2, Cable/ADSL, hence the three players expected later.
  screens.clickAt(kRightArrow, kConnectionY);
  screens.clickAt(kRightArrow, kConnectionY);
  // Next removes the page from the stack, so the pointer is not used after this click and a single
  // Escape from the map reaches beneath.
  screens.click(page->nextButton);
  EXPECT_NE(dynamic_cast<ContextLocationMap*>(screens.top()), nullptr);
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), &beneath) << "the configuration went when Next was pressed";
  EXPECT_EQ(settings().connectionType, 2);
  EXPECT_EQ(settings().maxPlayers, 3);
  // Leaving the map by Escape keeps the choices but does not count as completing the setup.
  EXPECT_FALSE(settings().bNetworkConfigured);

  // The new page starts from the kept type 2, so one click left gives type 1 and lowers the
  // players from three to two.
  screens.open(beneath, new ContextNetConfig());
  screens.clickAt(kLeftArrow, kConnectionY);
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), &beneath);
  EXPECT_EQ(settings().connectionType, 1);
  EXPECT_EQ(settings().maxPlayers, 2);
}
