// A screen the server puts over a running game for every player at once (the pause menu, the
// story stacks). Each client runs it at its own pace; the first that finishes it, or whose player
// presses Escape, asks the server to remove it, and the server removes it on every machine. A
// finish or an Escape in its first 0.75 s is dropped.
#pragma once

#include "engine/screen/Context.h"

class ContextOverlay : public Context {
  KIV_DECLARE_CLASS()

 public:
  static constexpr double GRACE = 0.75;

  ContextOverlay();

  void tickContents(double time, double dt) override;

  bool bSkipRequested = false;
};
