// The story intro before the main menu, over the menus' stars: the wipe opens on it; at 2 s the
// studio presents, at 6 s the title logo and the notice line show, at 15 s the story crawls up,
// at 88 s the wipe closes and at 90 s the intro ends. Fire, a mouse button or Escape end it
// sooner. The test setting VQ4_HOLD_OPENING holds it on its stars.
#pragma once

#include "engine/screen/Context.h"

class ContextIntro : public Context {
 public:
  static constexpr double PRESENTS_AT = 2.0, TITLE_AT = 6.0, CRAWL_AT = 15.0, CLOSE_AT = 88.0, LENGTH = 90.0;

  ContextIntro();
  ~ContextIntro() override;

  // The wipe stands closed, so the stack's opening of it for the new top opens the intro.
  void onEnter(uint8_t argument) override;
  // Each event once, in the frame whose clock reaches its time; then the children.
  void tickContents(double time, double dt) override;
};
