/*
 * Makes front-end screens with plain new and hands each one to the caller, who sees only the
 * Context type.
 */
#include "game/frontend/MenuScreens.h"

#include "game/frontend/ContextGameMode.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/ContextProfileName.h"
#include "game/frontend/ContextProfiles.h"

Context* MenuScreens::newGameMode() {
  return new ContextGameMode();
}

Context* MenuScreens::newHighScores() {
  return new ContextHighScores();
}

Context* MenuScreens::newProfileList() {
  return new ContextProfiles();
}

Context* MenuScreens::newNameEntry() {
  return new ContextProfileName();
}

Context* MenuScreens::makeNetWizard() {
  return new ContextNetWizard();
}

// Starts out at the real wizard. newNetWizard calls through it without a null test, so it must
// always point at a function.
Context* (*MenuScreens::netWizardMaker)() = &MenuScreens::makeNetWizard;

Context* MenuScreens::newNetWizard() {
  return netWizardMaker();
}
