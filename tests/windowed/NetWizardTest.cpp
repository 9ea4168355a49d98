// The network wizard as a player meets it in the real game, driven by the X server's own key and
// pointer events against a web host on the loopback address: In-house multiplayer before the
// network is set up opens the wizard, whose connection test names the master server, the speed
// test passes, the configuration and the place on the map follow, and Finish returns to the game
// mode page with the network set up. Then the wizard's Help ends the game and opens its page.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/core/SavedSettings.h"
#include "game/frontend/MenuWorldMap.h"
#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/HttpTestServer.h"
#include "support/MenuPictures.h"
#include "support/NetWizardWalk.h"
#include "support/Process.h"
#include "support/SettingsFile.h"

namespace {

constexpr float kPi = 3.1415927f;
// Seconds to wait for a picture: a screenshot may take seconds on a busy machine.
constexpr double kPatience = 60;

class NetWizard : public testing::Test {
 protected:
  GameFolder folder{"vq4wizard", "VQ4YornWizardTest"};
  const std::string& dir = folder.path;
};

}  // namespace

TEST_F(NetWizard, FromInHouseMultiplayerToFinishAndTheHelpPage) {
  HttpTestServer web({200, "10.0.0.1:1234\r\n"});
  {
    std::ofstream config(dir + "/VQ4Yorn.cfg", std::ios::binary);
    config << "[HTTPfile]\r\nwebHost=" << web.url() << "\r\n";
  }
  writeProfilesFile(dir, {"Ann"});
  bool fullScreen = false;
  readSettingsFile(dir, [&](const SavedSettings& s) { fullScreen = s.bFullScreen; });

  const std::unique_ptr<Process> game = folder.startGame();
  ASSERT_TRUE(folder.logged(kSelfTestDone)) << game->wait(0.1).err;
  GameWindow window(dir);
  ASSERT_TRUE(mainMenuButtonsShown(toTheMainMenu(window, kPatience)));

  // Save the World, In-house multiplayer, Next: the network is not set up, so the wizard opens.
  window.clickAt(0, -50);
  ASSERT_TRUE(gameModePageShown(window.waitForPicture(gameModePageShown, kPatience)));
  window.clickAt(-200, 75);
  throughTheNetWizard(window, dir, "> Done.", [&](int attempt) {
    ASSERT_EQ(web.requests().size(), static_cast<size_t>(attempt));
    EXPECT_EQ(web.requests().back().path, "/vq4/nettest.php");
    EXPECT_EQ(folder.log().find("> 10.0.0.1:1234"), std::string::npos) << "an address is not shown";
  });
  if (HasFatalFailure()) return;

  // Friends multiplayer now goes to its options; their wizard button opens the wizard again, and
  // its Help ends the game, whose page opens once the window has gone.
  window.clickAt(-200, 0);
  window.clickAt(300, kBottomRowY);
  // Back and the wide wizard button; Start stays off without a keyword.
  auto optionsShown = [](const Screenshot& s) {
    return buttonAt(s, -300, kBottomRowY, 128) && buttonAt(s, 0, kBottomRowY, 256) && !gameModePageShown(s);
  };
  ASSERT_TRUE(optionsShown(window.waitForPicture(optionsShown, kPatience)));
  const std::string welcome = "> This wizard will help you set up your network.";
  const int welcomes = folder.timesLogged(welcome);
  window.clickAt(0, kBottomRowY);
  ASSERT_TRUE(folder.loggedTimes(welcome, welcomes + 1)) << folder.log();
  window.clickAt(0, kBottomRowY);
  const ProcessResult r = game->wait(30);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Browser: " + web.url() + "/vq4/onlinehelp.php\n"), std::string::npos) << r.err;

  readSettingsFile(dir, [&](const SavedSettings& s) {
    EXPECT_TRUE(s.bNetworkConfigured);
    EXPECT_EQ(s.masterServerAddress.toString(), "10.0.0.1:1234");
    EXPECT_EQ(s.bFullScreen, fullScreen) << "the display mode is the player's again";
    float longitude = 0, latitude = 0;
    MenuWorldMap::vectorToAngles(s.location, &longitude, &latitude);
    EXPECT_NEAR(longitude, kPi / 2, 0.02f);
    EXPECT_NEAR(latitude, kPi / 4, 0.03f);
  });
}
