/*
 * The items are given pointers into the saved settings and work on them directly, so Next has
 * nothing to copy. The connection type governs the player limit: when the page opens and whenever
 * the connection item reports a click, the limit is worked out anew and replaces the previous
 * value. Next finishes this page and puts the location map on the stack.
 */
#include "game/frontend/ContextNetConfig.h"

#include "engine/screen/ContextManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextLocationMap.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuChoice.h"
#include "game/frontend/MenuCountry.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/MenuNumber.h"

namespace {
constexpr int kCancelText = 11;
constexpr int kNextText = 10;
// The first of four texts in a row, in the order of the connection types 0 to 3: type 2 goes with
// text 27.
constexpr int kConnectionTexts = 25;  // Dial-up (56k), ISDN, Cable/ADSL, T1/LAN
constexpr int kCountryCaption = 112;
constexpr int kCountryDescription = 113;
}  // namespace

ContextNetConfig::ContextNetConfig() {
  MenuLayout::makeMenuPage(*this);
  SavedSettings& settings = *SavedSettings::running;
  const Language& language = Language::current();
  MenuLayout::addTitle(*this, "Network Configuration");
  connectionItem = new MenuChoice(0, 100, 0, "Internet connection:", "How do you connect to the internet?",
                                  &settings.connectionType, 0, 3, kConnectionTexts);
  addLast(connectionItem);
  maxPlayersItem = new MenuNumber(0, 50, 0, "Max Players:", "Maximum players for network games",
                                  &settings.maxPlayers, 2, 4, 1);
  addLast(maxPlayersItem);
  // Must follow the creation of maxPlayersItem, whose upper end it changes; the 4 given above
  // holds only until here.
  applyConnectionDefaults();
  countryItem = new MenuCountry(128, -50, 0, language.get(kCountryCaption), language.get(kCountryDescription),
                                &settings.countryIndex);
  addLast(countryItem);
  MenuLayout::addCloseButton(*this, kCancelText);
  nextButton = MenuLayout::addBottomButton(
      *this,
      new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(), 0, language.get(kNextText), ""));
}

void ContextNetConfig::applyConnectionDefaults() {
  SavedSettings& settings = *SavedSettings::running;
  // Writing setting and upper end together keeps the number within its range, also when a slower
  // connection lowers the limit.
  settings.maxPlayers = SavedSettings::maxPlayersFor(settings.connectionType);
  maxPlayersItem->maximum = settings.maxPlayers;
}

void ContextNetConfig::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  // Handled before Next, so a connection changed in the same frame still gets its limit before the
  // page ends.
  if (connectionItem->takeClicked()) applyConnectionDefaults();
  if (!nextButton->takeClicked()) return;
  bFinished = true;
  ContextManager::running->push(new ContextLocationMap());
}
