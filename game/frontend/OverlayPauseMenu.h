// The pause menu that the server opens over the game for everybody when a player presses Escape
// or Pause: the frozen game beneath it, the window "Paused" with "Resume game" and "Quit game",
// this player's pointer and the other players' pointers with their names. "Resume game" or Escape
// (after 0.75 s) resumes the game for everybody; "Quit game" (after 0.75 s) takes this player out
// of the session and leaves the menu to the others.
#pragma once

#include "game/frontend/ContextOverlay.h"

class MenuButton;

class OverlayPauseMenu : public ContextOverlay {
  KIV_DECLARE_CLASS()

 public:
  OverlayPauseMenu();

  void tickContents(double time, double dt) override;
  void renderContents() override;

  MenuButton* pResumeButton;
  MenuButton* pQuitButton;
};
