// The game mode page: its choices (playback only in debug mode), where Next leads from each mode
// with the network wizard completed or not, and Help and Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/net/NetConnection.h"
#include "engine/net/SessionManager.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextGameMode.h"
#include "game/frontend/ContextHelp.h"
#include "game/frontend/ContextNetOptions.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/ContextSoloMenu.h"
#include "game/frontend/MenuButtonSetValue.h"
#include "game/session/ContextNetManager.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

using Step = ContextGameMode::Step;

constexpr int kEscape = 1;

std::vector<MenuButtonSetValue*> choicesOf(ContextGameMode& page) {
  std::vector<MenuButtonSetValue*> choices;
  for (KivBase* c = page.firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* b = dynamic_cast<MenuButtonSetValue*>(c)) choices.push_back(b);
  return choices;
}

class ContextGameModeTest : public testing::Test {
 protected:
  // A LAN session's search goes to a port of the test's own on the loopback broadcast address.
  ContextGameModeTest() : savedLanAddress(ContextNetManager::lanAddress) {
    ProfileManager::running->add("Ann");
    NetConnection probe(NetAddress(0u, 0));
    ContextNetManager::lanAddress = NetAddress(0xFFFFFF7Fu, probe.bindAddress.getPort());
  }
  ~ContextGameModeTest() override { ContextNetManager::lanAddress = savedLanAddress; }

  ContextGameMode* open() {
    screens.stack.push(&beneath);
    auto* page = new ContextGameMode();
    screens.stack.push(page);
    screens.frame();
    return page;
  }

  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  Context beneath;
  NetAddress savedLanAddress;
};

}  // namespace

// Four choices down the left quarter, 75 apart; in debug mode a fifth, the playback.
TEST_F(ContextGameModeTest, PlaybackIsAChoiceOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    kiv->bNotDebug = !debug;
    ContextGameMode page;
    const std::vector<MenuButtonSetValue*> choices = choicesOf(page);
    const std::vector<std::string> captions = {"Fly solo", "In-house multiplayer", "Friends multiplayer",
                                               "Internet multiplayer", "Playback"};
    ASSERT_EQ(choices.size(), debug ? 5u : 4u);
    for (size_t i = 0; i < choices.size(); ++i) {
      EXPECT_EQ(choices[i]->caption, captions[i]);
      EXPECT_EQ(choices[i]->value, static_cast<int32_t>(i));
      EXPECT_EQ(choices[i]->pValue, &page.mode);
      EXPECT_EQ(choices[i]->position.x, -200);
      EXPECT_EQ(choices[i]->position.y, 150 - 75 * static_cast<float>(i));
    }
    EXPECT_EQ(page.mode, ContextGameMode::SOLO);
    EXPECT_EQ(page.pBefore, nullptr) << "no star field in this test";
  }
  kiv->bNotDebug = true;
}

// A network game needs the wizard first; a configured one goes to the LAN session or to the
// network game options.
TEST_F(ContextGameModeTest, NextLeadsByModeAndTheNetworkSettings) {
  struct Case {
    int32_t mode;
    bool configured;
    Step step;
  };
  const Case cases[] = {{0, false, Step::SOLO_MENU},
                        {0, true, Step::SOLO_MENU},
                        {1, false, Step::NETWORK_WIZARD},
                        {1, true, Step::LAN_SESSION},
                        {2, false, Step::NETWORK_WIZARD},
                        {2, true, Step::NETWORK_OPTIONS},
                        {3, false, Step::NETWORK_WIZARD},
                        {3, true, Step::NETWORK_OPTIONS},
                        {4, false, Step::PLAYBACK_SESSION},
                        {4, true, Step::PLAYBACK_SESSION},
                        {5, true, Step::NONE},
                        {-1, false, Step::NONE}};
  for (const Case& c : cases)
    EXPECT_EQ(ContextGameMode::nextStep(c.mode, c.configured), c.step) << c.mode << " " << c.configured;
}

// Before the network wizard has been completed, every network mode opens it; afterwards LAN starts
// its session, which becomes the running one, and friends or strangers get their options page.
TEST_F(ContextGameModeTest, EachModeOpensItsScreen) {
  EXPECT_NE(
      dynamic_cast<ContextSoloMenu*>(std::unique_ptr<Context>(ContextGameMode::openNext(0, false)).get()),
      nullptr);
  for (int32_t mode : {1, 2, 3}) {
    std::unique_ptr<Context> next(ContextGameMode::openNext(mode, false));
    EXPECT_NE(dynamic_cast<ContextNetWizard*>(next.get()), nullptr) << mode;
    EXPECT_EQ(currentSessionManager, nullptr) << mode;
  }
  for (int32_t mode : {2, 3}) {
    std::unique_ptr<Context> next(ContextGameMode::openNext(mode, true));
    auto* options = dynamic_cast<ContextNetOptions*>(next.get());
    ASSERT_NE(options, nullptr) << mode;
    EXPECT_EQ(options->mode, mode);
    EXPECT_EQ(options->keywordBox != nullptr, mode == ContextGameMode::FRIENDS);
  }
  struct Case {
    int32_t mode;
    bool configured;
    int32_t sessionMode;
  };
  const Case cases[] = {{1, true, ContextNetManager::MODE_LAN},
                        {4, false, ContextNetManager::MODE_PLAYBACK},
                        {4, true, ContextNetManager::MODE_PLAYBACK}};
  for (const Case& c : cases) {
    std::unique_ptr<Context> next(ContextGameMode::openNext(c.mode, c.configured));
    auto* session = dynamic_cast<ContextNetManager*>(next.get());
    ASSERT_NE(session, nullptr) << c.mode;
    EXPECT_EQ(session->mode, c.sessionMode) << c.mode;
    EXPECT_FALSE(session->bKeywordMatch) << c.mode;
    EXPECT_EQ(currentSessionManager, session) << c.mode;
  }
  EXPECT_EQ(currentSessionManager, nullptr) << "a deleted session is no longer the running one";
  EXPECT_EQ(ContextGameMode::openNext(7, true), nullptr);
}

// The page stays under what Next and Help open, for the player's return.
TEST_F(ContextGameModeTest, NextHelpAndCancelOnThePage) {
  ContextGameMode* page = open();
  screens.click(page->nextButton);
  ASSERT_NE(dynamic_cast<ContextSoloMenu*>(screens.top()), nullptr);
  EXPECT_FALSE(page->bFinished);
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), page);

  screens.click(page->helpButton);
  ASSERT_NE(dynamic_cast<ContextHelp*>(screens.top()), nullptr);
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), page);

  screens.clickAt(-200, 75);  // in-house multiplayer
  EXPECT_EQ(page->mode, ContextGameMode::LAN);
  screens.click(page->nextButton);
  ASSERT_NE(dynamic_cast<ContextNetWizard*>(screens.top()), nullptr) << "the wizard first";
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), page);
  SavedSettings::running->bNetworkConfigured = true;
  screens.click(page->nextButton);
  auto* session = dynamic_cast<ContextNetManager*>(screens.top());
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->mode, ContextNetManager::MODE_LAN);
  EXPECT_EQ(currentSessionManager, session);
  screens.close(session);

  screens.clickAt(-300, -260);  // Cancel
  EXPECT_EQ(screens.top(), &beneath);
}
