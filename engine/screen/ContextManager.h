// The screen stack and the root of every frame: only the top screen runs, the ones beneath are
// frozen until uncovered; finished screens are popped, and an empty stack ends the program. Over
// the top it draws the pointer, the transition wipe, the frame-rate text and the frame-rate graph.
#pragma once

#include "engine/screen/Context.h"

class MousePointer;
class TransitionWipe;

// The quit confirmation that Escape opens over a screen that asks first; the game-wide object
// names it. While there is none, such a screen ignores Escape.
extern Context* quitConfirmScreen;

class ContextManager : public Context {
  KIV_DECLARE_CLASS()

 public:
  // The pointer layer's pointer needs the "mousePointer" picture.
  ContextManager();
  ~ContextManager() override;

  // The stack of the running program, for game code that reaches the wipe or the top screen.
  static ContextManager* running;

  void push(Context* context);
  Context* top() const { return static_cast<Context*>(pLast); }
  // What a dialog shows through: the nearest screen under the given stacked one that is still
  // open, drawn whole (its before and after layers too). Nothing when there is none.
  void renderBeneath(const Context& screen);

  void tickContents(double time, double dt) override;
  void renderContents() override;

  bool bQuit = false;
  Context* pPointerLayer = nullptr;
  MousePointer* pPointer = nullptr;  // a child of the pointer layer
  Context* pTransitionLayer = nullptr;
  TransitionWipe* pTransition = nullptr;  // a child of the transition layer
  Context* pLastTop = nullptr;
  Context* pCurrent = nullptr;
  float fpsShown = 0.0f;
  double fpsNextUpdate = 0.0;

 private:
  void renderFrameRate();
  void renderFrameRateGraph();
};
