// The pause menu that the server opens over the game for everybody when a player presses Escape
// or Pause: the frozen game beneath it, and the other players' pointers. Escape (after 0.75 s)
// resumes the game for everybody. Its window with the "Resume game" and "Quit game" buttons, and
// the players' names beside their pointers, come with the menu widgets and the fonts.
#pragma once

#include "game/frontend/ContextOverlay.h"

class OverlayPauseMenu : public ContextOverlay {
  KIV_DECLARE_CLASS()

 public:
  OverlayPauseMenu();

  void renderContents() override;
};
