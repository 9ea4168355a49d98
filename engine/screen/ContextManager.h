// The screen stack and the root of every frame: only the top screen runs, the ones beneath are
// frozen until uncovered; finished screens are popped, and an empty stack ends the program.
#pragma once

#include "engine/screen/Context.h"

class ContextManager : public Context {
  KIV_DECLARE_CLASS()

 public:
  ContextManager();
  ~ContextManager() override;

  void push(Context* context);
  Context* top() const { return static_cast<Context*>(pLast); }

  void tickContents(double time, double dt) override;
  void renderContents() override;

  bool bQuit = false;
  Context* pPointerLayer = nullptr;
  Context* pTransitionLayer = nullptr;
  Context* pLastTop = nullptr;
  Context* pCurrent = nullptr;
  // The quit confirmation that Escape opens over a screen that asks first; the menus set it.
  Context* pQuitConfirm = nullptr;
  float fpsShown = 0.0f;
  double fpsNextUpdate = 0.0;
};
