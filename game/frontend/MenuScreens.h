// The screens that the main menu and its greeting open and that other pages of the front end
// build: each is made here, so the menu depends on no constructor of theirs. Every one is new and
// deletes itself when popped.
#pragma once

class Context;

class MenuScreens {
 public:
  static Context* newGameMode();
  static Context* newHighScores();
  static Context* newProfileList();
  static Context* newNameEntry();
  // The network wizard's first page, as netWizardMaker makes it (a test puts a stand-in there).
  static Context* newNetWizard();
  static Context* makeNetWizard();
  static Context* (*netWizardMaker)();
};
