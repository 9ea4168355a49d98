// The front end as start-up leaves it, for tests of its screens: a running engine on a clock of
// the test's, the game's data and fonts, the screen stack, and the screens of the game-wide
// start-up (the option pages, the main menu, the quit confirmation; the main menu, the intro and
// the studio logo stacked). Frames run on the stack as the game loop runs them, each dt long.
#pragma once

#include <unistd.h>

#include <functional>
#include <vector>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextStarfield.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/InputState.h"
#include "support/TestEngine.h"

class FrontEnd {
 public:
  FrontEnd() : FrontEnd([] {}) {}
  // What the last run left in the data folder is made before the start-up looks.
  explicit FrontEnd(const std::function<void()>& beforeStart) {
    beforeStart();
    global->pContextManager = new ContextManager();
    global->init2();
  }

  ContextManager& stack() { return *global->pContextManager; }
  Context* top() { return stack().top(); }

  void frame(double dt = 0.05) {
    kiv->timer.previousTime = kiv->timer.lastTime;
    kiv->timer.lastTime += dt;
    stack().tickFrame(0.0, 0.0);
  }
  // The pointer on the field's point, then the left button pressed there for a frame and let go.
  void clickAt(float x, float y) {
    pointAt(x, y);
    frame();
    pressMouseButton();
    frame();
    releaseInput();
    frame();
  }
  // Frames, a millisecond of real time apart, until what a worker thread does has shown; the bound
  // only stops a hung wait.
  bool framesUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 60000 && !done(); ++i) {
      frame();
      usleep(1000);
    }
    return done();
  }
  // Frames of dt until the screen's own clock has passed the time.
  void runUntil(const Context& screen, double time, double dt = 0.05) {
    while (screen.time < time) frame(dt);
  }
  // The logo and the intro finished, so the main menu is on top (when a player profile exists;
  // else the name entry comes over it).
  void skipToMainMenu() {
    for (int i = 0; i < 3 && top() != static_cast<Context*>(global->pMainMenu); ++i) {
      top()->bFinished = true;
      frame();
    }
  }

  FakeClock clock;
  TestEngine engine;
  GameDataLoaded data;
};

// A screen that counts how often it is drawn.
struct CountedScreen : Context {
  void renderContents() override { ++renders; }
  int renders = 0;
};

// The children of a node that are of the type, in their order.
template <class T>
std::vector<T*> childrenOf(const KivBase& node) {
  std::vector<T*> found;
  for (BasicLink* l = node.pFirst; l != nullptr; l = l->pNext)
    if (auto* c = dynamic_cast<T*>(static_cast<KivBase*>(l))) found.push_back(c);
  return found;
}
