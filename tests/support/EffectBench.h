// Effects made and ticked alone, as a layer of the game holds them: the game's pictures loaded,
// the run-time library's generator seeded, and a holder that ticks its children and deletes those
// that have marked themselves dead. Drawn through the window's camera over black.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/KivBase.h"
#include "engine/screen/Context.h"
#include "platform/Sys.h"
#include "support/GameData.h"
#include "support/GraphicsFixture.h"

struct EffectBench {
  explicit EffectBench(uint32_t seed = 3) {
    loadGameData();
    plat::sys::crtSrand(seed);
  }

  template <class T>
  T* add(T* effect) {
    holder.addLast(effect);
    return effect;
  }
  // One tick of the holder dt later.
  void tick(double dt) {
    time += dt;
    holder.tick(time, dt);
  }
  bool holds(const KivBase* effect) const {
    for (KivBase* c = holder.firstChild(); c != nullptr; c = c->nextSibling())
      if (c == effect) return true;
    return false;
  }
  Picture draw() {
    return drawWith(scene, kBlack, [this] { holder.render(); });
  }

  static constexpr uint32_t kBlack = 0xFF000000;
  TestEngine engine{kWindowedConfig};
  Context scene;
  KivBase holder;
  double time = 0.0;
};

// The children of a node that are of the class, in order.
template <class T>
std::vector<T*> childrenOf(const KivBase* node) {
  std::vector<T*> found;
  for (KivBase* c = node != nullptr ? node->firstChild() : nullptr; c != nullptr; c = c->nextSibling())
    if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
  return found;
}

// Pixels of a picture that are not black, by their logical position (y up).
struct Lit {
  float x, y;
};
inline std::vector<Lit> litPixels(const Picture& p, int threshold = 24) {
  std::vector<Lit> lit;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      uint32_t c = p.at(x, y);
      int brightest = 0;
      for (int shift = 0; shift < 24; shift += 8)
        brightest = std::max(brightest, static_cast<int>((c >> shift) & 0xFF));
      if (brightest > threshold) lit.push_back({static_cast<float>(x - 400), static_cast<float>(300 - y)});
    }
  return lit;
}
