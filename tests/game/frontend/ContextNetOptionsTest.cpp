// The network game options: friends need a keyword, strangers a search range; the Internet game
// starts only with a master server known, else a message box says why; the wizard is a button away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/TimedText.h"
#include "engine/net/NetConnection.h"
#include "engine/net/SessionManager.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextMessageBox.h"
#include "game/frontend/ContextNetOptions.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuChoice.h"
#include "game/frontend/MenuEditBox.h"
#include "game/session/ContextNetManager.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

constexpr int kEscape = 1;
// Pressed in this order without Shift, the two keys type "ab", which the keyword test then reads
// back from the settings.
constexpr int kKeyA = 30, kKeyB = 48;

class ContextNetOptionsTest : public testing::Test {
 protected:
  ContextNetOptionsTest() { ProfileManager::running->add("Ann"); }

  static SavedSettings& settings() { return *SavedSettings::running; }

  ContextNetOptions* open(int32_t mode) { return screens.open(beneath, new ContextNetOptions(mode)); }

  // A master server on a loopback port of the test's own, where nothing answers.
  void knowMasterServer() {
    // Port 0 lets the system pick a free port, and the number is read back from the bound address.
    // The IP keeps its first octet in the low byte: 7F, 00, 00, 01 is 127.0.0.1.
    NetConnection probe(NetAddress(0u, 0));
    settings().masterServerAddress = NetAddress(0x0100007Fu, probe.bindAddress.getPort());
  }

  // Walks the direct children in sibling order and skips those that are not TimedText, so a
  // comparison with the result checks the order and number of the lines as well as their words.
  static std::vector<std::string> textsOf(const Context* screen) {
    std::vector<std::string> texts;
    for (KivBase* c = screen->firstChild(); c != nullptr; c = c->nextSibling())
      if (auto* t = dynamic_cast<TimedText*>(c)) texts.push_back(t->text);
    return texts;
  }

  // Start pressed without a master server: the box says so over the page, which stays.
  void expectUnavailable(ContextNetOptions* page) {
    screens.click(page->startButton);
    auto* box = dynamic_cast<ContextMessageBox*>(screens.top());
    ASSERT_NE(box, nullptr);
    const std::vector<std::string> texts = textsOf(box);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Internet games are not available.", "Please run the Network Wizard",
                                        "to find out the current status."}));
    EXPECT_FALSE(page->bFinished);
    EXPECT_EQ(currentSessionManager, nullptr);
    // With the box closed the page is on top again, ready for the second press of Start in
    // expectInternetSession.
    screens.close(box);
  }

  // With a master server known, Start puts the Internet session in the page's place.
  void expectInternetSession(ContextNetOptions* page, bool keywordMatch) {
    // The page was already open, and refused once, before this address was set, so the press below
    // passes only if Start looks at the setting when it is clicked.
    knowMasterServer();
    screens.click(page->startButton);
    auto* session = dynamic_cast<ContextNetManager*>(screens.top());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->mode, ContextNetManager::MODE_INTERNET);
    EXPECT_EQ(session->bKeywordMatch, keywordMatch);
    EXPECT_EQ(currentSessionManager, session);
    screens.close(session);
    screens.frame();
    // Had the session merely covered the options, closing it would bring them back to the top.
    EXPECT_EQ(screens.top(), &beneath) << "the options went under the game";
  }

  // Members are built in this order and before the constructor body: the clock exists when screens
  // takes it, and the engine when the body uses ProfileManager::running.
  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  Context beneath;
};

}  // namespace

TEST_F(ContextNetOptionsTest, FriendsShareAKeyword) {
  ContextNetOptions* page = open(ContextNetOptions::FRIENDS);
  ASSERT_NE(page->keywordBox, nullptr);
  // Compares addresses, not letters: the box edits the setting in place, so typing reaches
  // gameKeyword without a confirming press.
  EXPECT_EQ(page->keywordBox->pBuffer, settings().gameKeyword);
  EXPECT_EQ(page->keywordBox->maxLength, 15);
  EXPECT_EQ(page->keywordBox->caption, "Game keyword");
  EXPECT_TRUE(page->startButton->bDisabled) << "no keyword yet";
  screens.click(page->startButton);
  EXPECT_EQ(screens.top(), page);

  pointAt(0, 100);
  screens.frame();
  screens.press({kKeyA});
  screens.press({kKeyB});
  EXPECT_STREQ(settings().gameKeyword, "ab");
  screens.frame();
  EXPECT_FALSE(page->startButton->bDisabled);
  expectUnavailable(page);
  // A failed ASSERT leaves only the helper it stands in, so the test must stop itself here.
  if (HasFatalFailure()) return;

  expectInternetSession(page, true);
}

TEST_F(ContextNetOptionsTest, StrangersAreSoughtWithinARange) {
  ContextNetOptions* page = open(ContextNetOptions::INTERNET);
  EXPECT_EQ(page->keywordBox, nullptr);
  std::vector<MenuChoice*> ranges;
  for (KivBase* c = page->firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* choice = dynamic_cast<MenuChoice*>(c)) ranges.push_back(choice);
  // Guards ranges[0] below and shows that the page has no other choice.
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0]->pValue, &settings().searchRange);
  EXPECT_EQ(ranges[0]->valueText(), "Medium");
  EXPECT_EQ(ranges[0]->maximum, 2);
  EXPECT_FALSE(page->startButton->bDisabled);
  expectUnavailable(page);
  if (HasFatalFailure()) return;

  expectInternetSession(page, false);
}

TEST_F(ContextNetOptionsTest, TheWizardIsAButtonAwayAndBackReturns) {
  ContextNetOptions* page = open(ContextNetOptions::INTERNET);
  EXPECT_EQ(page->wizardButton->caption, "Network Wizard...");
  EXPECT_EQ(page->wizardButton->position.y, -260);
  screens.click(page->wizardButton);
  // Without the wizard on top, Escape would go to the options page instead and the next check
  // would mean nothing.
  ASSERT_NE(dynamic_cast<ContextNetWizard*>(screens.top()), nullptr);
  screens.press({kEscape});
  EXPECT_EQ(screens.top(), page);
  screens.clickAt(-300, -260);  // Back
  EXPECT_EQ(screens.top(), &beneath);
}
