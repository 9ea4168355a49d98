// A screen, scene or layer: a KivBase with its own clock, optional contexts ticked and drawn
// before and after it, a clear colour and the flags that tell the screen stack how to treat it.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"

class Camera;

class Context : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  Context();
  ~Context() override;

  void tick(double time, double dt) override;
  void render() override;

  virtual void tickFrame(double time, double dt) { tick(time, dt); }
  virtual void renderFrame() { render(); }
  virtual void onEnter(uint8_t argument) { (void)argument; }
  virtual void onExit(bool popped) { (void)popped; }
  virtual void tickContents(double time, double dt) { KivBase::tick(time, dt); }
  virtual void renderContents() { KivBase::render(); }
  // The input's pointer in this context's coordinates (through its camera, at depth 0), and its
  // change since the last tick.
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
  float mousePos[3] = {0, 0, 0};
  float mousePosPrevious[3] = {0, 0, 0};
  float mouseDelta[3] = {0, 0, 0};
  Camera* pCamera = nullptr;
  uint8_t onEnterArgument = 1;
};
