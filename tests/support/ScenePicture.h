// A story scene's key frames in tests: the scene's clock in frames of a sixteenth of a second on
// the 800 x 600 field, its frame read back, and what a prop adds to it where it stands.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/BasicLink.h"
#include "engine/screen/Context.h"
#include "support/CutsceneClock.h"
#include "support/GraphicsFixture.h"

struct SceneFrames {
  SceneFrames() {
    loadGameData();
    useSceneFrames();
  }
  void runTo(Context& scene, double t) { runScene(clock, scene, t); }
  FakeClock clock;
  TestEngine engine{kWindowedConfig};
};

inline uint32_t channel(uint32_t argb, int shift) {
  return (argb >> shift) & 0xFF;
}
inline uint32_t red(uint32_t argb) {
  return channel(argb, 16);
}
inline uint32_t green(uint32_t argb) {
  return channel(argb, 8);
}
inline uint32_t blue(uint32_t argb) {
  return channel(argb, 0);
}

inline bool inside(const Picture& p, int x, int y) {
  return x >= 0 && y >= 0 && x < p.width && y < p.height;
}

// The pixels of a box (in logical units about a point at depth 0 of a camera at cx, cy) that pass.
inline int countIn(const Picture& p, float x, float y, int halfW, int halfH,
                   const std::function<bool(uint32_t)>& test, float cx = 0.0f, float cy = 0.0f) {
  int n = 0;
  for (int dy = -halfH; dy <= halfH; ++dy)
    for (int dx = -halfW; dx <= halfW; ++dx) {
      const int px = column(x - cx) + dx, py = row(y - cy) + dy;
      if (inside(p, px, py) && test(p.at(px, py))) ++n;
    }
  return n;
}

// Where two pictures differ within the box.
inline int changedIn(const Picture& a, const Picture& b, float x, float y, int half, float cx = 0.0f,
                     float cy = 0.0f) {
  int n = 0;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) {
      const int px = column(x - cx) + dx, py = row(y - cy) + dy;
      if (inside(a, px, py) && !sameColour(a.at(px, py), b.at(px, py), 8)) ++n;
    }
  return n;
}

inline Picture frameOf(Context& scene) {
  drawFrame(scene, 0xFF000000);
  return readBackBuffer();
}

// The frame once more with the prop out of its list, and the prop back in its place.
inline Picture frameWithout(Context& scene, KivBase& prop) {
  BasicLink* owner = prop.pOwner;
  BasicLink* next = prop.pNext;
  owner->BasicLink::remove(&prop);
  Picture p = frameOf(scene);
  if (next != nullptr)
    owner->insertBefore(&prop, next);
  else
    owner->addLast(&prop);
  return p;
}
