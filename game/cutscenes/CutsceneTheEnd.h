// The story's last scene: the presented-by line, the title logo with its second line, then the
// credits climbing the screen and ending in "THE END", over the theme.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class ContextScroller;

class CutsceneTheEnd : public ContextCutscene {
 public:
  static constexpr double PRESENTED = 2.0;
  static constexpr double LOGO = 6.0;
  static constexpr double CREDITS = 18.0;
  static constexpr double END = 189.0;

  CutsceneTheEnd();
  ~CutsceneTheEnd() override;

  ContextScroller* credits = nullptr;  // from CREDITS on, on the scene after the narrator lines
};
