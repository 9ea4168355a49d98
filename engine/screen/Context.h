// A screen, scene or layer: a KivBase with its own clock, its own camera, optional contexts ticked
// and drawn before and after it, a clear colour, the mouse in its own coordinates and the flags
// that tell the screen stack how to treat it. The clock runs only while the context is ticked, so
// a covered screen stands still where it was covered.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"

class Camera;

class Context : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  Context();
  ~Context() override;

  // One frame's step: the clock advances by the engine's frame time (never more than
  // maxFrameDuration, times the time scale, and never past holdAt), whatever the arguments say.
  void tick(double time, double dt) override;
  void render() override;

  virtual void tickFrame(double time, double dt) { tick(time, dt); }
  virtual void renderFrame() { render(); }
  virtual void onEnter(uint8_t argument) { (void)argument; }
  virtual void onExit(bool popped) { (void)popped; }
  virtual void tickContents(double time, double dt) { KivBase::tick(time, dt); }
  virtual void renderContents() { KivBase::render(); }
  // The mouse through this context's camera: where the pointer stands at depth 0, and how far it
  // moved since the last frame (a moving camera moves it too).
  void updateMouse();

  bool bFinished = false;
  bool bDeleteWhenPopped = false;
  bool bEscapeAllowed = true;
  bool bExitOnKey = false;
  bool bEscapeOpensMenu = false;
  bool bShowPointer = true;
  double duration = 0.0;
  uint32_t clearColour = 0;
  Context* pBefore = nullptr;
  Context* pAfter = nullptr;
  KivBase* pCustomPointer = nullptr;
  double time = 0.0;
  double dt = 0.0;
  double timeScale = 1.0;
  // Not negative: the clock stands still once it has reached this time.
  double holdAt = -1.0;
  float mousePos[3] = {0, 0, 0};
  float mousePosPrevious[3] = {0, 0, 0};
  float mouseDelta[3] = {0, 0, 0};
  Camera* pCamera = nullptr;
  uint8_t onEnterArgument = 1;
};
