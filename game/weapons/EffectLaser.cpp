/*
 * Builds a beam quad and two flare sprites once, then only recolours, rescales and scrolls them
 * until the beam's alpha reaches 0. The quad is created here and owned as the skin, while both
 * flares share one skin from the resource manager and are drawn as children. All fading is derived
 * from the time in state, so a shot keeps no countdown of its own.
 */
#include "game/weapons/EffectLaser.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectEmitter.h"

namespace {

constexpr double kLifetime = 0.2;

Renderable* flareAt(Skin* sprite, const Renderable::Vec3& at) {
  auto* flare = new Renderable();
  flare->bSkipVisibility = true;
  flare->set(sprite, &at, nullptr, nullptr);
  return flare;
}

}  // namespace

EffectLaser::EffectLaser(float x, float y, float z, float length, float angle, int level)
    : EffectLaser(x, y, z, length, angle, level, "laser", "flareSmall:2") {}

EffectLaser::EffectLaser(float x, float y, float z, float length, float angle, int level,
                         const std::string& textureName, const std::string& flareName)
    : width(static_cast<float>(level + 1) / 2.0f) {
  ResourceManager* resources = kiv->pResourceManager;
  auto* frame = static_cast<Quad*>(resources->get<Texture>(textureName)->getSkin(level));
  // Drawn one texel per unit from a random place along the band, centred on the frame's rows.
  auto* quad = new Quad();
  quad->setTexture(frame->getTexture());
  quad->setPixelUV(true);
  const PixelRect& rows = frame->getRectCoords();
  quad->setPixelOrigin((EffectEmitter::draw() - 0.5f) * frame->width,
                       -(static_cast<float>(rows.top) + frame->height / 2.0f));
  quad->setSize(length, frame->height);
  quad->setAnchor(4);
  bOwnsSkin = true;
  bSkipVisibility = true;
  Vec3 at{x, y, z};
  Vec3 turn{0.0f, 0.0f, angle};
  set(quad, &at, &turn, nullptr);

  Skin* flare = resources->get<Skin>(flareName);
  startFlare = flareAt(flare, at);
  // The end flare sits at the start plus the unit vector of the angle times the length, where the
  // beam stops.
  endFlare = flareAt(flare, at + Vec3{std::cos(angle), std::sin(angle), 0.0f} * length);
  addLast(startFlare);
  addLast(endFlare);
}

Quad* EffectLaser::beam() const {
  return static_cast<Quad*>(skin);
}

void EffectLaser::tick(double time, double dt) {
  // Read before the base tick at the end, so this tick's fade uses the age from before that call.
  const double t = timeInState;
  Quad* quad = beam();
  // All four corners move by the same amount, so the texture slides without stretching, and wider
  // beams slide faster.
  for (int i = 0; i < 4; ++i) quad->vertexBuffer.vertices[i].u -= width * static_cast<float>(dt) / 2.0f;
  quad->vertexBuffer.upload();
  auto fading = static_cast<float>(1.0 - std::min(t / kLifetime, 1.0));
  // The flares grow with width at different rates: before flicker and fading, level 0 gives 1.3
  // here and 1 at the far end, level 3 gives 2.8 and 4.
  startFlare->setScaleXY((0.75f + EffectEmitter::draw() / 2.0f) * (width + 0.8f) * fading);
  endFlare->setScaleXY((0.75f + EffectEmitter::draw() / 2.0f) * (2.0f * width) * fading);
  double k = std::min(5.0 * t, 1.0);
  // The square holds the beam bright at first: at 0.1 s k is 0.5 and alpha 191, at 0.2 s it is 0.
  auto alpha = static_cast<uint32_t>(255.0 - 255.0 * k * k);
  colour = (colour & 0x00FFFFFF) | (alpha << 24);
  if (alpha == 0) bDead = true;
  KivBase::tick(time, dt);
}

void EffectLaser::render() {
  Renderable::render();
  KivBase::render();
}
