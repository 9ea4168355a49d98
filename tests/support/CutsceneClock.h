// A story scene's clock in tests: the game's data, the audio on the null device and frames of a
// sixteenth of a second, a step that adds up exactly, so every tick lands on a known time. The
// engine's clock moves with the frames, so sounds with a replay interval play as in the game.
#pragma once

#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/KivBase.h"
#include "engine/screen/Context.h"
#include "support/AudioEngine.h"
#include "support/FakeClock.h"
#include "support/GameData.h"

class CutsceneClock {
 public:
  static constexpr double STEP = 1.0 / 16.0;

  CutsceneClock() {
    clock.advance(1.0);  // the game's clock never stands at 0
    loadGameData();
    kiv->timer.previousTime = 0.0;
    kiv->timer.lastTime = STEP;
  }
  // Frames until the scene's clock reaches t.
  void runTo(Context& scene, double t) {
    while (scene.time < t) {
      clock.advance(STEP);
      scene.tick(0.0, 0.0);
    }
  }

  FakeClock clock;
  AudioEngine engine;
};

// The children of a node that are of the class, in their order.
template <class T>
std::vector<T*> childrenOf(const KivBase& parent) {
  std::vector<T*> found;
  for (KivBase* c = parent.firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
  return found;
}
