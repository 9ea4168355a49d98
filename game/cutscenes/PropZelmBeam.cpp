/*
 * Stretches a textured strip between two points and keeps a flare on each of them. The scene sets
 * the width and calls place, which works out the length, the widths and the transform. After that,
 * tick scrolls the texture, passes the stored shape to the strip and gives the flares new random
 * sizes.
 */
#include "game/cutscenes/PropZelmBeam.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadSpindle.h"
#include "game/cutscenes/PropAnimation.h"

namespace {

constexpr float kBand = 256.0f;  // the texture's width: the stream wraps round it

Renderable* flare() {
  auto* f = new Renderable();
  f->setSkin(kiv->pResourceManager->get<Skin>("flareSmall:3"));
  return f;
}

}  // namespace

PropZelmBeam::PropZelmBeam() : startFlare(flare()), endFlare(flare()) {
  // The shape and texture origin change with this beam, so it makes its own strip and copies just
  // the texture coordinates from the shared quad.
  auto* strip = new QuadSpindle();
  strip->copyUV(kiv->pResourceManager->get<Quad>("taperBeamZelm:0"));
  strip->setPixelUV(true);
  strip->setShape(length, endWidth, midWidth);
  bOwnsSkin = true;
  setSkin(strip);
  addLast(startFlare);
  addLast(endFlare);
}

PropZelmBeam::~PropZelmBeam() = default;

QuadSpindle* PropZelmBeam::spindle() const {
  // The cast holds only while the skin is the one the constructor set.
  return static_cast<QuadSpindle*>(skin);
}

void PropZelmBeam::place(float ax, float ay, float az, float bx, float by, float bz) {
  const Vec3 a{ax, ay, az};
  const Vec3 b{bx, by, bz};
  const Vec3 d = b - a;
  length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  endWidth = 16.0f * width;
  midWidth = 2.0f * endWidth;
  spindle()->setShape(length, endWidth, midWidth);
  const Vec3 middle = (a + b) * 0.5f;
  const Vec3 along{0.0f, 0.0f, std::atan2(d.y, d.x)};
  set(nullptr, &middle, &along, nullptr);
  startFlare->setPosition(a.x, a.y, a.z);
  endFlare->setPosition(b.x, b.y, b.z);
}

void PropZelmBeam::tick(double, double dt) {
  QuadSpindle* strip = spindle();
  // Wrapping keeps the origin small, so a float stays exact enough however long the beam burns.
  strip->pixelOrigin[0] = std::fmod(strip->pixelOrigin[0] + scrollSpeed * static_cast<float>(dt), kBand);
  strip->setShape(length, endWidth, midWidth);
  for (Renderable* f : {startFlare, endFlare}) {
    // A draw of 0.5 at width 2 gives a scale of 2.
    const float s = (0.75f + propanim::random01() / 2.0f) * width;
    f->setScale(s, s, f->scale.z);
  }
}

void PropZelmBeam::render() {
  Renderable::render();
  KivBase::render();
}
