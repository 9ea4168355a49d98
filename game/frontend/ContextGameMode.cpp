/*
 * Shows one button per way to play and opens what follows the chosen one. The mode buttons share
 * the mode member, which starts at SOLO, so Next has a choice even when none of them is touched.
 * On a click of Next, tickContents hands the mode and the current network setting to openNext,
 * which asks nextStep for the decision, builds the matching context and returns it for pushing.
 */
#include "game/frontend/ContextGameMode.h"

#include "engine/core/Kiv.h"
#include "engine/screen/ContextManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextHelp.h"
#include "game/frontend/ContextNetOptions.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/ContextSoloMenu.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuButtonSetValue.h"
#include "game/frontend/MenuLayout.h"
#include "game/session/ContextNetManager.h"

namespace {

constexpr int kTitleText = 97;
constexpr int kCancelText = 11;
constexpr int kNextText = 10;
constexpr int kHelpText = 13;

// Each mode's button and description strings, and its line.
struct Choice {
  int32_t mode;
  int captionText, descriptionText;
  float y;
};
constexpr Choice kChoices[] = {
    {ContextGameMode::SOLO, 98, 99, 150},        {ContextGameMode::LAN, 100, 101, 75},
    {ContextGameMode::FRIENDS, 102, 103, 0},     {ContextGameMode::INTERNET, 104, 105, -75},
    {ContextGameMode::PLAYBACK, 106, 107, -150},
};

}  // namespace

ContextGameMode::ContextGameMode() {
  MenuLayout::makeMenuPage(*this);
  const Language& language = Language::current();
  MenuLayout::addTitle(*this, language.get(kTitleText));
  const float x = -MenuLayout::quarterWidth();
  for (const Choice& c : kChoices) {
    // Playback is a debugging aid.
    if (c.mode == PLAYBACK && kiv->bNotDebug) continue;
    // The buttons get the address of the same member, each with its own value, which makes the
    // group one choice; the member has to live as long as they do.
    addLast(new MenuButtonSetValue(x, c.y, 0, language.get(c.captionText), "", &mode, c.mode));
    MenuLayout::addDescription(*this, x + 30, c.y - 15, language.get(c.descriptionText));
  }
  MenuLayout::addCloseButton(*this, kCancelText);
  nextButton = MenuLayout::addBottomButton(
      *this,
      new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(), 0, language.get(kNextText), ""));
  helpButton = MenuLayout::addBottomButton(
      *this, new MenuButton(0, MenuLayout::bottomLine(), 0, language.get(kHelpText), ""));
}

// Decides without building anything: FRIENDS gives NETWORK_OPTIONS with a configured network and
// NETWORK_WIZARD without, and a number outside the enum gives NONE.
ContextGameMode::Step ContextGameMode::nextStep(int32_t mode, bool networkConfigured) {
  switch (mode) {
    case SOLO:
      return Step::SOLO_MENU;
    case LAN:
      return networkConfigured ? Step::LAN_SESSION : Step::NETWORK_WIZARD;
    case FRIENDS:
    case INTERNET:
      return networkConfigured ? Step::NETWORK_OPTIONS : Step::NETWORK_WIZARD;
    case PLAYBACK:
      return Step::PLAYBACK_SESSION;
    default:
      return Step::NONE;
  }
}

Context* ContextGameMode::openNext(int32_t mode, bool networkConfigured) {
  switch (nextStep(mode, networkConfigured)) {
    case Step::SOLO_MENU:
      return new ContextSoloMenu();
    case Step::NETWORK_WIZARD:
      return new ContextNetWizard();
    case Step::NETWORK_OPTIONS:
      // FRIENDS and INTERNET share this step, so the mode goes along to tell them apart.
      return new ContextNetOptions(mode);
    case Step::LAN_SESSION:
      return ContextNetManager::createRunning(ContextNetManager::MODE_LAN, false);
    case Step::PLAYBACK_SESSION:
      return ContextNetManager::createRunning(ContextNetManager::MODE_PLAYBACK, false);
    case Step::NONE:
      break;
  }
  // Reached for NONE alone; tickContents takes null as nothing to push and stays on the page.
  return nullptr;
}

void ContextGameMode::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (helpButton->takeClicked()) ContextManager::running->push(new ContextHelp());
  if (!nextButton->takeClicked()) return;
  // The flag is read at the click, so a wizard completed in between changes where the next click
  // leads.
  if (Context* next = openNext(mode, SavedSettings::running->bNetworkConfigured))
    ContextManager::running->push(next);
}
