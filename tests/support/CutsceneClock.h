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

constexpr double SCENE_STEP = 1.0 / 16.0;

// Every frame from now on a scene step long.
inline void useSceneFrames() {
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = SCENE_STEP;
}

// Frames until the scene's clock reaches t, the fake clock moving with them.
inline void runScene(FakeClock& clock, Context& scene, double t) {
  while (scene.time < t) {
    clock.advance(SCENE_STEP);
    scene.tick(0.0, 0.0);
  }
}

class CutsceneClock {
 public:
  static constexpr double STEP = SCENE_STEP;

  CutsceneClock() {
    clock.advance(1.0);  // the game's clock never stands at 0
    loadGameData();
    useSceneFrames();
  }
  void runTo(Context& scene, double t) { runScene(clock, scene, t); }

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
