/*
 * Builds the page from the current profile's record and starts the local session from it. The
 * choice buttons write to choice and the difficulty buttons straight into the profile, so the tick
 * code has only to read them. Each tick first sets which difficulties can be picked, then lets the
 * children handle input, then acts on the clicked buttons.
 */
#include "game/frontend/ContextSoloMenu.h"

#include <algorithm>

#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextMedals.h"
#include "game/frontend/ContextStatistics.h"
#include "game/frontend/ContextUnlockables.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButtonSetValue.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/MenuWindow.h"
#include "game/session/ContextNetManager.h"

namespace {

constexpr int kBackText = 9;
constexpr int kNextText = 10;

// A reference, because the page writes to the profile itself: a copy would lose the difficulty and
// the cleared checkpoints.
ProfileData& profile() {
  return ProfileManager::running->getCurrent();
}

MenuButtonSetValue* difficultyButton(ContextSoloMenu& menu, float x, float y, const char* caption,
                                     const char* description, int32_t value) {
  // The button gets the address of the difficulty in the profile that is current now, so that
  // record must stay in place while the page exists.
  auto* button = new MenuButtonSetValue(x, y, 0, caption, description, &profile().difficulty, value);
  button->setScaleXY(0.75f);
  menu.addLast(button);
  return button;
}

MenuButton* careerButton(ContextSoloMenu& menu, float y, const char* caption) {
  // The same centre line as the career window. With a half width of 400 it lies at 222, and the
  // 320-unit window spans 62 to 382.
  auto* button = new MenuButton(MenuLayout::halfWidth() - 178, y, 0, caption, "");
  menu.addLast(button);
  return button;
}

}  // namespace

ContextSoloMenu::ContextSoloMenu() {
  MenuLayout::makeMenuPage(*this);
  ProfileData& p = profile();
  // The difficulty picks one of the three buttons and the game's tables.
  p.difficulty = std::clamp(p.difficulty, 0, 2);
  const float x0 = MenuLayout::leftColumn();
  MenuLayout::addTitle(*this, "Solo Game");

  continueButton = new MenuButtonSetValue(x0, 150, 0, "Continue mission", "", &choice, CONTINUE);
  addLast(continueButton);
  // The first checkpoint takes precedence: with both set, the text offers the exact place and not
  // the star system.
  if (p.bSavegame[0]) {
    MenuLayout::addDescription(*this, x0 + 30, 135, "Continue your game from where you left off.");
  } else if (p.bSavegame[1]) {
    MenuLayout::addDescription(*this, x0 + 30, 135, "Start at last visited star system.");
  } else {
    continueButton->bDisabled = true;
    continueButton->disabledDescription = "You don't have a saved mission yet.";
    // choice starts as CONTINUE, so without a checkpoint it has to be moved, or Next would
    // continue a mission that does not exist.
    choice = NEW_MISSION;
  }
  addLast(new MenuButtonSetValue(x0, 75, 0, "Start new mission", "", &choice, NEW_MISSION));
  MenuLayout::addDescription(
      *this, x0 + 30, 60,
      p.hasSavegame() ? "WARNING: Any existing progress will be lost!" : "Select mission difficulty:");
  // The values 0, 1 and 2 match the range the difficulty was clamped to above, so one of the three
  // buttons fits the stored value.
  rookieButton =
      difficultyButton(*this, x0 + 80, 0, "Rookie", "Suitable for newcomers fresh out of heroes academy", 0);
  veteranButton =
      difficultyButton(*this, x0 + 80, -40, "Veteran", "Only recommended for experienced vorplet hunters", 1);
  superstarButton =
      difficultyButton(*this, x0 + 80, -80, "Superstar Hero", "\"I eat vorplets for breakfast!\"", 2);
  superstarButton->disabledDescription = "This feature has not been unlocked.";

  addLast(new MenuWindow(MenuLayout::halfWidth() - 178, 0, 0, "My career", 320, 320, false));
  medalsButton = careerButton(*this, 50, "Medals");
  statisticsButton = careerButton(*this, 0, "Statistics");
  unlockablesButton = careerButton(*this, -50, "Unlockables");

  MenuLayout::addCloseButton(*this, kBackText);
  startButton =
      MenuLayout::addBottomButton(*this, new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(),
                                                        0, Language::current().get(kNextText), ""));
}

void ContextSoloMenu::tickContents(double time, double dt) {
  ProfileData& p = profile();
  // A continued mission keeps its difficulty, so the three buttons work for a new mission alone.
  // They are set before the children tick; a choice changed during that tick reaches them on the
  // next one.
  rookieButton->bDisabled = choice != NEW_MISSION;
  veteranButton->bDisabled = choice != NEW_MISSION;
  // The top difficulty also needs the profile's first unlock to be non-zero.
  superstarButton->bDisabled = choice != NEW_MISSION || p.unlockEnabled[0] == 0;
  Context::tickContents(time, dt);

  ContextManager* stack = ContextManager::running;
  // The career pages open on top without finishing this one, so the player returns here from them.
  if (medalsButton->takeClicked()) stack->push(new ContextMedals());
  if (statisticsButton->takeClicked()) stack->push(new ContextStatistics());
  if (unlockablesButton->takeClicked()) stack->push(new ContextUnlockables());
  if (!startButton->takeClicked()) return;
  // The page goes under the game, so the player comes back to the game mode after it.
  bFinished = true;
  // A new mission forgets both checkpoints: the game starts from the beginning at the difficulty.
  if (choice == NEW_MISSION) p.bSavegame[0] = p.bSavegame[1] = false;
  // The session is created last, when the profile is settled: checkpoints untouched for CONTINUE,
  // both cleared for NEW_MISSION.
  stack->push(ContextNetManager::createRunning(ContextNetManager::MODE_LOCAL, false));
}
