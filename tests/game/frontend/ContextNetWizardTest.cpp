// The network wizard's connection test against a web host on the loopback address: what it posts,
// what each reply leaves in the settings and on the page, the display mode switched for the test
// and given back, and Cancel while the test runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/net/HTTPfile.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/GameGlobal.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/ContextSpeedTest.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/MenuToggle.h"
#include "support/HttpTestServer.h"
#include "support/NumberedLines.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kEscape = 1;
const std::string kBoundary = std::string("--") + HTTPfile::BOUNDARY;
const Lines kWelcome = {"This wizard will help you set up your network.", "",
                        "Your internet connection will now be tested.", "If your firewall asks,",
                        "please allow access to the internet."};

class ContextNetWizardTest : public testing::Test {
 protected:
  ContextNetWizardTest() { settings().masterServerAddress = NetAddress(0x04030201u, 5); }

  static SavedSettings& settings() { return *SavedSettings::running; }

  ContextNetWizard* open() { return screens.open(beneath, new ContextNetWizard()); }

  // Next starts the test; frames run until the page has shown its end.
  void runTest(ContextNetWizard* page) {
    screens.click(page->nextButton);
    ASSERT_NE(page->request, nullptr);
    for (int i = 0; i < 60000 && page->nextButton->bDisabled && !shows(page, "Failed."); ++i) {
      usleep(1000);
      screens.frame();
    }
  }

  static bool shows(ContextNetWizard* page, const std::string& line) {
    const auto& l = page->messages->getLines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  static Lines lines(ContextNetWizard* page) {
    const auto& l = page->messages->getLines();
    return Lines(l.begin(), l.end());
  }

  static void useHost(const std::string& host) {
    Config::writeText("HTTPfile", "webHost", host);
    Config::writeReal("HTTPfile", "timeout", 30);
  }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  Context beneath;
};

}  // namespace

// The page as it opens: the welcome, Next to start, and the window switch offered on a first run.
TEST_F(ContextNetWizardTest, ThePageOffersTheTest) {
  for (bool configured : {false, true}) {
    settings().bNetworkConfigured = configured;
    ContextNetWizard* page = open();
    EXPECT_EQ(lines(page), kWelcome);
    EXPECT_EQ(page->request, nullptr);
    EXPECT_FALSE(page->nextButton->bDisabled);
    EXPECT_EQ(page->bRunOnDesktop, !configured);
    EXPECT_EQ(page->runOnDesktopToggle->pValue, &page->bRunOnDesktop);
    EXPECT_EQ(page->nextButton->position.x, 300);
    EXPECT_EQ(page->nextButton->position.y, -260);
    screens.closeAll();
  }
}

// Each reply: an address alone names the master server and is not shown; anything else is shown
// line by line and clears the address; a failure says why, leaves no master server and goes on,
// for LAN games, like every other end. The setting changes with Next, not before.
TEST_F(ContextNetWizardTest, TheReplyDecidesTheMasterServer) {
  const NetAddress cleared;
  Lines failed = {"Please check your internet connection and try again.", "Failed."};
  failed.insert(failed.end(), std::begin(ContextNetWizard::FAILED_LINES),
                std::end(ContextNetWizard::FAILED_LINES));
  auto failedWith = [&](const std::string& error) {
    Lines l = {error};
    l.insert(l.end(), failed.begin(), failed.end());
    return l;
  };
  struct Case {
    int status;
    std::string body;
    NetAddress master;
    Lines shown;  // the lines after "Starting test..."
  };
  const Case cases[] = {
      {200, "10.0.0.1:1234", NetAddress(0x0100000Au, 1234), {"Connection test was successful.", "Done."}},
      {200, "10.0.0.1:1234\r\n", NetAddress(0x0100000Au, 1234), {"Connection test was successful.", "Done."}},
      {200,
       "192.168.7.20:23000\n\n",
       NetAddress(0x1407A8C0u, 23000),
       {"Connection test was successful.", "Done."}},
      {200,
       "Down for maintenance",
       cleared,
       {"Connection test was successful.", "Down for maintenance", "Done."}},
      // Joined without their breaks these two lines would read as an address.
      {200, "10.0.0.1:\n1234", cleared, {"Connection test was successful.", "10.0.0.1:", "1234", "Done."}},
      {200,
       "10.0.0.1:1234 please",
       cleared,
       {"Connection test was successful.", "10.0.0.1:1234 please", "Done."}},
      {200, "300.0.0.1:1234", cleared, {"Connection test was successful.", "300.0.0.1:1234", "Done."}},
      {200, " 10.0.0.1:1234", cleared, {"Connection test was successful.", " 10.0.0.1:1234", "Done."}},
      {200,
       "10.0.0.1:1234\nmore",
       cleared,
       {"Connection test was successful.", "10.0.0.1:1234", "more", "Done."}},
      {200, "", cleared, {"Connection test was successful.", "Done."}},
      {500, "10.0.0.1:1234", cleared, failedWith("Failed with status code: 500")},
      {404, "", cleared, failedWith("Failed with status code: 404")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body + " " + std::to_string(c.status));
    settings().masterServerAddress = NetAddress(0x04030201u, 5);
    HttpTestServer server({c.status, c.body});
    useHost(server.url());
    ContextNetWizard* page = open();
    runTest(page);
    Lines expected = kWelcome;
    expected.push_back("Starting test...");
    expected.insert(expected.end(), c.shown.begin(), c.shown.end());
    while (expected.size() > 10) expected.erase(expected.begin());
    EXPECT_EQ(lines(page), expected);
    EXPECT_EQ(settings().masterServerAddress, NetAddress(0x04030201u, 5)) << "until Next";
    EXPECT_FALSE(page->nextButton->bDisabled);

    ASSERT_EQ(server.requests().size(), 1u);
    const HttpTestServer::Request r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/vq4/nettest.php");
    EXPECT_EQ(r.body, "\r\n" + kBoundary +
                          "\r\nContent-Disposition: form-data; name=\"gameName\"\r\n\r\nVQ4Yorn" + "\r\n" +
                          kBoundary + "\r\nContent-Disposition: form-data; name=\"gameVersion\"\r\n\r\n" +
                          GAME_VERSION + "\r\n" + kBoundary + "--\r\n");
    screens.click(page->nextButton);
    EXPECT_NE(dynamic_cast<ContextSpeedTest*>(screens.top()), nullptr) << "Next goes on to the speed test";
    EXPECT_TRUE(settings().masterServerAddress == c.master) << settings().masterServerAddress.toString();
    screens.closeAll();
  }
}

// Cancel once the test has ended, however it ended: the master server stays as it was.
TEST_F(ContextNetWizardTest, CancelAfterTheTestKeepsTheMasterServer) {
  for (int status : {0, 500, 200}) {
    SCOPED_TRACE(status);
    const NetAddress before(0x04030201u, 5);
    settings().masterServerAddress = before;
    RefusingPort refusing;
    HttpTestServer server({status, "10.0.0.1:1234"});
    useHost(status == 0 ? "http://127.0.0.1:" + std::to_string(refusing.port()) : server.url());
    ContextNetWizard* page = open();
    runTest(page);
    ASSERT_TRUE(shows(page, status == 200 ? "Done." : "Failed.")) << "the test has ended";
    screens.clickAt(MenuLayout::leftColumn(), MenuLayout::bottomLine());  // Cancel
    EXPECT_EQ(screens.top(), &beneath);
    EXPECT_EQ(settings().masterServerAddress, before);
    screens.closeAll();
  }
}

// No web host answers (the one the game ships with cannot be reached from a LAN without the
// Internet): the connection's own error and "Failed.", then the chain goes on for LAN games.
TEST_F(ContextNetWizardTest, ARefusedConnectionFailsAndTheChainGoesOnForLanGames) {
  RefusingPort refusing;
  useHost("http://127.0.0.1:" + std::to_string(refusing.port()));
  ContextNetWizard* page = open();
  runTest(page);
  const Lines l = lines(page);
  ASSERT_GE(l.size(), 5u);
  EXPECT_FALSE(l[l.size() - 5].empty()) << "the connection's own error";
  EXPECT_EQ(Lines(l.end() - 4, l.end()),
            (Lines{"Please check your internet connection and try again.", "Failed.",
                   ContextNetWizard::FAILED_LINES[0], ContextNetWizard::FAILED_LINES[1]}));
  EXPECT_FALSE(page->nextButton->bDisabled);
  screens.click(page->nextButton);
  EXPECT_NE(dynamic_cast<ContextSpeedTest*>(screens.top()), nullptr);
  EXPECT_EQ(settings().masterServerAddress, NetAddress()) << "Internet games are not available";
}

// A reply of many lines that is no address: the first lines are shown and logged, and one more
// counts the rest.
TEST_F(ContextNetWizardTest, ALongReplyIsShownAndLoggedUpToItsBound) {
  HttpTestServer server({200, numberedReply(40, "\n")});
  useHost(server.url());
  ContextNetWizard* page = open();
  runTest(page);
  const Lines l = lines(page);
  EXPECT_EQ(Lines(l.end() - 4, l.end()), (Lines{"line 9", "line 10", "(30 more lines not shown)", "Done."}));
  const std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("> line 10"), std::string::npos);
  EXPECT_EQ(log.find("> line 11"), std::string::npos) << "beyond the bound";
}

// On a first run the test runs in a window; Next and Cancel both give the player's full screen back.
TEST_F(ContextNetWizardTest, TheTestRunsInAWindowAndTheDisplayModeComesBack) {
  HttpTestServer server({200, "10.0.0.1:1234"});
  useHost(server.url());
  settings().bFullScreen = true;
  GameGlobal::running->applySettings();
  for (bool byNext : {true, false}) {
    SCOPED_TRACE(byNext ? "Next" : "Cancel");
    ContextNetWizard* page = open();
    EXPECT_TRUE(page->bSavedFullScreen);
    runTest(page);
    EXPECT_FALSE(settings().bFullScreen);
    EXPECT_FALSE(kiv->pKivGraphics->bFullScreen) << "the window is in use";
    if (byNext)
      screens.click(page->nextButton);
    else
      screens.press({kEscape});
    EXPECT_TRUE(settings().bFullScreen);
    EXPECT_TRUE(kiv->pKivGraphics->bFullScreen);
    if (byNext)
      EXPECT_NE(dynamic_cast<ContextSpeedTest*>(screens.top()), nullptr);
    else
      EXPECT_EQ(screens.top(), &beneath);
    screens.closeAll();
  }

  // Unticked, the test leaves the display alone.
  ContextNetWizard* page = open();
  page->bRunOnDesktop = false;
  runTest(page);
  EXPECT_TRUE(settings().bFullScreen);
  EXPECT_TRUE(kiv->pKivGraphics->bFullScreen);
}

// Cancel while the test runs: the page goes at once, its request is abandoned (never deleted under
// its worker) and the settings keep what they had.
TEST_F(ContextNetWizardTest, CancelDuringTheTestAbandonsTheRequest) {
  HttpTestServer silent({200, "", true});
  useHost(silent.url());
  ContextNetWizard* page = open();
  screens.click(page->nextButton);
  ASSERT_TRUE(silent.waitForRequests(1, 60));
  EXPECT_TRUE(page->nextButton->bDisabled);
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), &beneath);
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 1);
  HTTPfile::joinAbandoned();
  EXPECT_EQ(HTTPfile::getAbandonedCount(), 0);
  EXPECT_EQ(settings().masterServerAddress, NetAddress(0x04030201u, 5));
}
