/*
 * Moves a progress value on each tick and turns it into an opening angle through openingAt. That
 * one angle serves both sides: the server tests the players' areas against a sector of that
 * opening, and the clients shape the drawn strip to it. construct only issues the call, and
 * local_construct fills in the source, place, spread and rate that tick works from. serialize
 * carries spread, progress and rate, so a copy made midway opens at the right point.
 */
#include "game/weapons/BulletTaper.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadBeam.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(BulletTaper, Bullet, Hashed, &RuntimeClass::make<BulletTaper>);

KIV_RPC_CLASS(RPC_BulletTaper_construct, 3, BulletTaper, &BulletTaper::local_construct, GameObject*,
              AsVector2, float, float, AsHalf);
KIV_REGISTER_RPC(RPC_BulletTaper_construct);

using namespace enemysupport;

BulletTaper::BulletTaper() {
  // A hit must not end the beam, since tick collides again while it is wide open and ends it by
  // progress or a lost source.
  bDiesOnHit = false;
  bSkipVisibility = true;
  bOwnsSkin = true;
}

BulletTaper::BulletTaper(const char* sprite, const char* sound, float newWidth, float newScrollSpeed)
    : BulletTaper() {
  beamSound = kiv->pResourceManager->get<Sound>(sound);
  width = newWidth;
  scrollSpeed = newScrollSpeed;
  strip = new QuadBeam();
  strip->copyUV(kiv->pResourceManager->get<Quad>(sprite));
  strip->setPixelUV(true);
  strip->setShape(LENGTH, 8.0f, 8.0f);
  strip->setAnchor(4);
  setSkin(strip);
}

BulletTaper::~BulletTaper() = default;

void BulletTaper::construct(GameObject* newSource, float x, float y, float z, float newHeading,
                            float newSpread, double newProgressRate) {
  RPC_BulletTaper_construct(this, newSource, AsVector2{Vec3{x, y, z}}, finiteHeading(newHeading), newSpread,
                            AsHalf{newProgressRate})
      .issue();
}

void BulletTaper::local_construct(GameObject* newSource, const Vec3& at, float newHeading, float newSpread,
                                  double newProgressRate) {
  source.set(newSource);
  place(at, newHeading);
  spread = newSpread;
  progressRate = newProgressRate;
  if (beamSound != nullptr) soundEmitter.start(beamSound, at.x, at.y, at.z, 0.0, 0.25);
}

float BulletTaper::openingAt(float t, float fullSpread, bool* wideOpen) {
  *wideOpen = false;
  // Fast at first, then slowing: k of 0.5 already gives 0.75.
  auto easedOut = [](float k) { return 1.0f - (1.0f - k) * (1.0f - k); };
  if (t < 0.25f) return fullSpread * easedOut(std::clamp(4.0f * t, 0.0f, 1.0f));
  // At t = 0.875 k is 0.5, so a quarter of the spread is left. The clamp keeps the opening at 0
  // when progress runs past 1.
  if (t > 0.75f) return fullSpread - fullSpread * easedOut(std::clamp(4.0f * (t - 0.75f), 0.0f, 1.0f));
  *wideOpen = true;
  return fullSpread;
}

void BulletTaper::tick(double time, double dt) {
  // Goes straight to KivBase, so nothing of Bullet's own tick runs for a beam.
  KivBase::tick(time, dt);
  progress += static_cast<float>(dt * progressRate);
  bool wideOpen = false;
  float opening = openingAt(progress, spread, &wideOpen);
  bool ended = false;
  onServer([&] {
    GameController* gc = GameController::current();
    if (wideOpen && gc != nullptr) {
      TargetArea* area = findFirstHit(gc->playerAreaList, [&](const TargetArea& a) {
        return a.hitBySector(position, heading, opening, true);
      });
      if (area != nullptr) onCollide(area);
    }
    // Checked after the hit test, so a beam whose source has just gone can still hit in this last
    // tick.
    if (progress >= 1.0f || source.get() == nullptr) {
      bDead = true;
      ended = true;
    }
  });
  if (ended) return;
  onClients([&] {
    if (strip == nullptr) return;
    // The wrap keeps the origin small: 250 moved on by 16 becomes 10.
    float origin = std::fmod(strip->pixelOrigin[0] + static_cast<float>(dt) * scrollSpeed, 256.0f);
    strip->setPixelOrigin(origin, strip->pixelOrigin[1]);
    // The far end widens with the angle, in radians: 0.1 gives about 100 units.
    strip->setShape(LENGTH, width, LENGTH * std::sin(opening));
  });
}

void BulletTaper::serialize(Packet& packet) {
  GameObject::serialize(packet);
  float s = spread;
  float p = progress;
  double rate = progressRate;
  packet.doFloat(s);
  packet.doFloat(p);
  packet.doDoubleAsHalf(rate);
  // A failed read leaves the three fields as they were.
  if (packet.isWriting || packet.hasFailed()) return;
  spread = s;
  progress = p;
  progressRate = rate;
}
