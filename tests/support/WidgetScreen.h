// A screen for widget tests: the game's data and fonts loaded, a screen that is the current
// context with its mapped pointer where the test puts it, and widgets ticked frame by frame on the
// screen's clock. Needs a running engine (TestEngine) made before it.
#pragma once

#include "engine/core/Kiv.h"
#include "engine/screen/Context.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

class WidgetScreen {
 public:
  WidgetScreen() {
    loadGameData();
    kiv->pCurrentContext = &screen;
  }
  ~WidgetScreen() { kiv->pCurrentContext = nullptr; }
  WidgetScreen(const WidgetScreen&) = delete;
  WidgetScreen& operator=(const WidgetScreen&) = delete;

  // The pointer on (x, y) of the screen, then one tick of dt seconds.
  void tick(KivBase& widget, float x, float y, double dt = 0.02) {
    screen.mousePos[0] = x;
    screen.mousePos[1] = y;
    time += dt;
    widget.tick(time, dt);
  }

  Context screen;
  double time = 0.0;
};
