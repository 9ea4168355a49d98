/*
 * One page serves two kinds of Internet game, and the mode chosen at construction decides which
 * item it shows and what the session is told. The keyword and the search range live in the saved
 * settings, which the items edit in place. Start goes through only when a master server address is
 * stored; otherwise a message box opens and the page stays.
 */
#include "game/frontend/ContextNetOptions.h"

#include "engine/net/NetAddress.h"
#include "engine/screen/ContextManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextMessageBox.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuChoice.h"
#include "game/frontend/MenuEditBox.h"
#include "game/frontend/MenuLayout.h"
#include "game/session/ContextNetManager.h"

namespace {
constexpr int kBackText = 9;
constexpr int kNextText = 10;
constexpr int kWizardText = 109;
constexpr int kRangeTexts = 29;  // Short, Medium, Long
}  // namespace

ContextNetOptions::ContextNetOptions(int32_t gameMode) : mode(gameMode) {
  MenuLayout::makeMenuPage(*this);
  SavedSettings& settings = *SavedSettings::running;
  const Language& language = Language::current();
  MenuLayout::addTitle(*this, "Network Game Options");
  // Any mode other than FRIENDS gets the search range and leaves keywordBox null, so code using
  // the box must check the mode first.
  if (mode == FRIENDS) {
    keywordBox = new MenuEditBox(0, 100, 0, "Game keyword", "All participants should enter the same keyword",
                                 settings.gameKeyword, MAX_KEYWORD);
    addLast(keywordBox);
  } else {
    addLast(new MenuChoice(0, 100, 0, "Search range:", "How far away should we search for games?",
                           &settings.searchRange, 0, 2, kRangeTexts));
  }
  wizardButton = new MenuButton(0, MenuLayout::bottomLine(), 0, language.get(kWizardText), "");
  wizardButton->setWidth(256);
  addLast(wizardButton);
  MenuLayout::addCloseButton(*this, kBackText);
  startButton = MenuLayout::addBottomButton(
      *this,
      new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(), 0, language.get(kNextText), ""));
}

void ContextNetOptions::tickContents(double time, double dt) {
  SavedSettings& settings = *SavedSettings::running;
  // Set before the children run, so the button sees this frame with the right state. Without a
  // keyword, friends would have nothing to find each other by.
  if (mode == FRIENDS) startButton->bDisabled = settings.gameKeyword[0] == '\0';
  Context::tickContents(time, dt);
  ContextManager* stack = ContextManager::running;
  // The page is not finished here: after the wizard it is back on top, and the next Start reads
  // the address afresh.
  if (wizardButton->takeClicked()) stack->push(new ContextNetWizard());
  if (!startButton->takeClicked()) return;
  // A default-constructed address stands for no known server.
  if (settings.masterServerAddress == NetAddress()) {
    auto* box = new ContextMessageBox();
    box->text = UNAVAILABLE_TEXT;
    // Builds the box from its text, so it has to run before the push.
    box->layout();
    stack->push(box);
    return;
  }
  bFinished = true;
  // Both modes open the same kind of session; only the last argument tells friends from strangers.
  stack->push(ContextNetManager::createRunning(ContextNetManager::MODE_INTERNET, mode == FRIENDS));
}
