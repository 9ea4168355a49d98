// The wizard's second step: three seconds of the frame rate measured under a burst of puffs; a
// machine that averages fewer than 20 frames a second cannot go on to network games.
#pragma once

#include <cstdint>

#include "engine/screen/Context.h"

class HudBar;
class MenuButton;
class MessageViewer;

class ContextSpeedTest : public Context {
 public:
  enum State { MEASURING = 1, DONE = 2 };
  static constexpr double DURATION = 3.0;
  static constexpr double MINIMUM_FPS = 20.0;

  ContextSpeedTest();

  void tickContents(double time, double dt) override;

  MessageViewer* messages;
  MenuButton* nextButton;
  HudBar* progressBar;
  float fpsTotal = 0.0f;
  int32_t sampleCount = 0;
};
