/*
 * The wizard has two phases, told apart by whether request is null, and the Next button serves
 * both. Its first click starts an HTTP request, which the tick then polls; the outcome is kept in
 * testedMasterServer and Next is enabled again. The second click stores that address in the
 * settings and moves on to the speed test. Full-screen mode may be switched off meanwhile, and is
 * put back both on moving on and in the destructor, which covers Cancel.
 */
#include "game/frontend/ContextNetWizard.h"

#include <cstring>
#include <memory>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/net/HTTPfile.h"
#include "engine/net/HttpFormField.h"
#include "engine/screen/ContextManager.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/GameGlobal.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextSpeedTest.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuButtonURL.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/MenuToggle.h"
#include "game/frontend/UploadOutcome.h"

namespace {

constexpr int kTitleText = 108;
constexpr int kCancelText = 11;
constexpr int kNextText = 10;
constexpr int kHelpText = 13;

// The length is bounded by the array, so a field filled to its last byte without a terminator is
// not read past its end.
std::string fieldText(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

void applySettings() {
  if (GameGlobal::running != nullptr) GameGlobal::running->applySettings();
}

}  // namespace

ContextNetWizard::ContextNetWizard() : messages(new MessageViewer()) {
  MenuLayout::makeMenuPage(*this);
  SavedSettings& settings = *SavedSettings::running;
  // Remembered before the test can change it; restoreDisplayMode compares against this copy.
  bSavedFullScreen = settings.bFullScreen;
  // Ticked beforehand until the wizard has been completed once.
  bRunOnDesktop = !settings.bNetworkConfigured;
  const Language& language = Language::current();
  MenuLayout::addTitle(*this, language.get(kTitleText));
  // Moves the block down by half its height to centre it: 10 lines with a spacing of 20 give -100.
  messages->position = {0, -(static_cast<float>(messages->maxLines) * messages->lineSpacing) / 2, 0};
  addLast(messages);
  MenuLayout::addCloseButton(*this, kCancelText);
  nextButton = MenuLayout::addBottomButton(
      *this,
      new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(), 0, language.get(kNextText), ""));
  MenuLayout::addBottomButton(*this,
                              new MenuButtonURL(0, MenuLayout::bottomLine(), 0, language.get(kHelpText), "",
                                                HTTPfile::getWebPage("/vq4/onlinehelp.php")));
  // The toggle writes straight into bRunOnDesktop, which startTest reads, so a change counts up to
  // the click that starts the test.
  runOnDesktopToggle =
      new MenuToggle(MenuLayout::rightColumn(), MenuLayout::bottomLine() + 60, 0, "Run test on desktop",
                     "Run the game in a window for the duration of the test (recommended)", &bRunOnDesktop);
  addLast(runOnDesktopToggle);
  for (const char* line :
       {"This wizard will help you set up your network.", "", "Your internet connection will now be tested.",
        "If your firewall asks,", "please allow access to the internet."})
    messages->addMessage(line);
}

ContextNetWizard::~ContextNetWizard() {
  // Leaving during a test must not keep the request tied to a wizard that is going away.
  HTTPfile::abandon(request);
  request = nullptr;
  restoreDisplayMode();
}

void ContextNetWizard::restoreDisplayMode() {
  SavedSettings* settings = SavedSettings::running;
  // Does nothing once the mode is back, so the destructor can call it again after Next already
  // has. The null check covers a teardown in which the settings are gone first.
  if (settings == nullptr || settings->bFullScreen == bSavedFullScreen) return;
  settings->bFullScreen = bSavedFullScreen;
  applySettings();
}

// Accepts a reply of exactly one address line, with blank lines allowed after it but not before.
// The address is written only on success, so on false the caller still has its old value.
bool ContextNetWizard::masterServerFrom(const std::vector<std::string>& replyLines, NetAddress* address) {
  size_t count = replyLines.size();
  while (count > 0 && replyLines[count - 1].find_first_not_of(" \t\r") == std::string::npos) --count;
  // The lines are joined without their breaks: "10.0.0.1:" over "1234" must not read as one address.
  if (count != 1 || !NetAddress::isValidText(replyLines[0])) return false;
  const std::string& text = replyLines[0];
  const size_t colon = text.find(':');
  uint32_t raw = 0;
  if (!plat::net::parseDottedQuad(text.substr(0, colon), &raw)) return false;
  *address = NetAddress(raw, std::stoi(text.substr(colon + 1)));
  return true;
}

void ContextNetWizard::startTest() {
  // Stays disabled until readResult has a verdict, so a second click cannot start another request.
  nextButton->bDisabled = true;
  SavedSettings& settings = *SavedSettings::running;
  if (bRunOnDesktop && settings.bFullScreen) {
    settings.bFullScreen = false;
    applySettings();
  }
  messages->addMessage("Starting test...");
  const std::string token = fieldText(settings.productToken, sizeof settings.productToken);
  const std::string version = fieldText(settings.versionText, sizeof settings.versionText);
  // The form is a local object and ends with this method; the request gets it only for its
  // construction.
  KivBase fields;
  fields.addLast(new HttpFormField("gameName", "", token.data(), static_cast<int32_t>(token.size())));
  fields.addLast(new HttpFormField("gameVersion", "", version.data(), static_cast<int32_t>(version.size())));
  // The web host's setting decides the connection: HTTPS with its certificate checked unless it
  // names plain HTTP.
  request = new HTTPfile(HTTPfile::getWebHost(), HTTPfile::PATH_NETTEST, &fields);
}

// Turns a final status into messages and an address; any other status leaves Next disabled and the
// wizard waiting.
void ContextNetWizard::readResult(int status) {
  if (status == HTTPfile::STATUS_FAILED) {
    UploadOutcome::showFailure(*request, *messages);
    // A LAN game finds its server by broadcast and needs neither the web host nor the master
    // server: Next goes on without the latter, and Internet games say they are not available.
    testedMasterServer.clear();
    for (const char* line : FAILED_LINES) messages->addMessage(line);
    nextButton->bDisabled = false;
    return;
  }
  if (status != HTTPfile::STATUS_SUCCEEDED) return;
  messages->addMessage("Connection test was successful.");
  // A reply without a usable address is shown to the player as it came, and the address is
  // cleared. The connection itself worked, so Next is enabled all the same.
  if (!masterServerFrom(request->getResponseLines(), &testedMasterServer)) {
    UploadOutcome::showReply(request->getResponseLines(), *messages);
    testedMasterServer.clear();
  }
  messages->addMessage("Done.");
  nextButton->bDisabled = false;
}

void ContextNetWizard::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  // The result is read before the button, so a click on Next finds the verdict already in place.
  if (request != nullptr) readResult(request->getStatus());
  if (!nextButton->takeClicked()) return;
  if (request == nullptr) {
    startTest();
    return;
  }
  // The test's verdict becomes the setting only now: Cancel leaves the settings as they were.
  SavedSettings::running->masterServerAddress = testedMasterServer;
  bFinished = true;
  // Done here rather than left to the destructor, so the speed test opens in the player's own
  // display mode.
  restoreDisplayMode();
  ContextManager::running->push(new ContextSpeedTest());
}
