/*
 * Fires a lasting beam that strikes at once instead of flying. shoot chooses a target, reports the
 * hit and issues a call when the lock changes; the bodies of the calls set the lock, the firing
 * flag and the sound. drawTick reads that state each frame and shapes the beam and its two flares,
 * so drawing follows a moving target between shots. The beam and flares exist on clients only and
 * are held by the bullet itself, which therefore ticks and renders them by hand.
 */
#include "game/weapons/BulletContinuous.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/GameStatistics.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectBeam.h"
#include "game/weapons/EffectGlints.h"

KIV_REGISTER_CLASS(BulletContinuous, BulletOutlet, Hashed, &RuntimeClass::make<BulletContinuous>);

KIV_RPC_CLASS(RPC_BulletContinuous_construct, 3, BulletContinuous, &BulletContinuous::local_construct,
              PlayerInfo*, AsVector2, float, float, int32_t, float);
KIV_RPC_CLASS(RPC_BulletContinuous_setLockedTarget, 3, BulletContinuous,
              &BulletContinuous::local_setLockedTarget, TargetArea*);
KIV_RPC_CLASS(RPC_BulletContinuous_setFiring, 3, BulletContinuous, &BulletContinuous::local_setFiring, bool);
KIV_RPC_CLASS_CHECKED(RPC_BulletContinuous_onCollideAt, 3, BulletContinuous,
                      &BulletContinuous::local_onCollideAt, TargetArea*, AsVector2);
KIV_REGISTER_RPC(RPC_BulletContinuous_construct);
KIV_REGISTER_RPC(RPC_BulletContinuous_setLockedTarget);
KIV_REGISTER_RPC(RPC_BulletContinuous_setFiring);
KIV_REGISTER_RPC(RPC_BulletContinuous_onCollideAt);

// A hit names the sphere it goes to.
bool RPC_BulletContinuous_onCollideAt::isAcceptable(uint32_t) const {
  return std::get<0>(args) != nullptr;
}

using namespace enemysupport;

namespace {

// Returns a new object that the caller has to own; the constructor puts it straight into its
// holder.
Renderable* flareOf(const char* sprite, uint32_t colour) {
  auto* flare = new Renderable();
  flare->bSkipVisibility = true;
  flare->colour = colour;
  flare->setSkin(findSkin(sprite));
  return flare;
}

}  // namespace

// This form, which the class registration uses, builds no beam and no flares, and drawTick returns
// early for it.
BulletContinuous::BulletContinuous() : BulletOutlet(1, 0) {}

BulletContinuous::BulletContinuous(int32_t newDamage, int32_t newKinds, const char* miss, const char* hit,
                                   MakeBeam makeBeam, const char* flare, uint32_t flareColour)
    : BulletOutlet(newDamage, newKinds),
      missSound(kiv->pResourceManager->get<Sound>(miss)),
      hitSound(kiv->pResourceManager->get<Sound>(hit)) {
  // The visuals are built where they can be seen and start hidden; the first drawTick decides
  // which of them to show.
  onClients([&] {
    beamEffect.reset(makeBeam());
    muzzleFlare.reset(flareOf(flare, flareColour));
    targetFlare.reset(flareOf(flare, flareColour));
    beamEffect->bNoRender = true;
    muzzleFlare->bNoRender = true;
    targetFlare->bNoRender = true;
  });
}

BulletContinuous::~BulletContinuous() = default;

// The distance from the outlet up to the top of the field, at most one field height. With a height
// of 600, an outlet at -200 reaches 500, one at 250 reaches 50, and one at -400 is cut from 700 to
// 600. Above 300 the result is negative and shoot hits nothing. Without a root object 600 is
// assumed.
float BulletContinuous::reachFrom(float originY) {
  RootObject* root = RootObject::current();
  int32_t h = root != nullptr ? root->fovHeight : 600;
  return std::min(static_cast<float>(h / 2) - originY, static_cast<float>(h));
}

// The plain cast relies on local_setLockedTarget storing nothing but a target area or null.
TargetArea* BulletContinuous::getLockedTarget() const {
  return static_cast<TargetArea*>(lockedTarget.get());
}

void BulletContinuous::construct(PlayerInfo* newOwner, float x, float y, float z, float newDirection,
                                 float newSpread, int32_t newDamage, float newStrength) {
  RPC_BulletContinuous_construct(this, newOwner, AsVector2{Vec3{x, y, z}}, newDirection, newSpread, newDamage,
                                 newStrength)
      .issue();
}

void BulletContinuous::setLockedTarget(TargetArea* area) {
  RPC_BulletContinuous_setLockedTarget(this, area).issue();
}

void BulletContinuous::setFiring(bool firing) {
  RPC_BulletContinuous_setFiring(this, firing).issue();
}

// Issues this class's own call in place of the one in Bullet, with the same arguments.
void BulletContinuous::onCollideAt(TargetArea* area, const Vec3& at) {
  RPC_BulletContinuous_onCollideAt(this, area, AsVector2{at}).issue();
}

// The damage given here replaces the constructor's. No shot is counted, unlike in Bullet's
// construct body, because shoot counts each firing.
void BulletContinuous::local_construct(PlayerInfo* newOwner, const Vec3& at, float newDirection,
                                       float newSpread, int32_t newDamage, float newStrength) {
  setOwner(newOwner);
  setPosition(at.x, at.y, at.z);
  direction = newDirection;
  spread = newSpread;
  damage = newDamage;
  strength = newStrength;
}

// The nearest sphere of the sector by its centre; it is hit at its surface when that lies within
// the beam's reach. An outlet inside the sphere hits it where the beam starts.
void BulletContinuous::shoot() {
  GameController* gc = GameController::current();
  if (gc == nullptr) return;
  const Vec3 origin = outlet();
  // Distances are compared squared and the root is taken once for the winner. The start value also
  // limits the search to centres less than 10000 units away.
  float best = 1.0e8f;
  TargetArea* nearest = nullptr;
  forEachTarget(gc->enemyAreaList, [&](TargetArea& area) {
    if (!area.hitBySector(origin, direction, spread, false)) return;
    Vec3 d = area.centre - origin;
    float d2 = plat::math::dot(d, d);
    if (d2 < best) {
      best = d2;
      nearest = &area;
    }
  });
  TargetArea* target = nullptr;
  if (nearest != nullptr) {
    // The distance to the surface: a centre 300 away with a radius of 40 gives 260. Only the
    // nearest sphere is tested against the reach; if it fails, no other one is tried.
    float dist = std::max(std::sqrt(best) - nearest->radius, 0.0f);
    if (dist < reachFrom(origin.y)) {
      float angle = std::atan2(nearest->centre.y - origin.y, nearest->centre.x - origin.x);
      // The hit point lies on the line from the outlet to the centre, which can differ from the
      // beam's own direction within the spread.
      onCollideAt(nearest, origin + Vec3{std::cos(angle), std::sin(angle), 0.0f} * dist);
      target = nearest;
    }
  }
  // The lock is sent only when it changes. Sending it with each shot would also restart the sound
  // each time.
  if (target != getLockedTarget()) setLockedTarget(target);
  // Counted for a miss as well as for a hit, once per call.
  gc->waveStats.shotsFired += 1;
}

// A null area is a valid lock and means firing at nothing. Either way the beam counts as firing
// afterwards, even if setFiring was not called.
void BulletContinuous::local_setLockedTarget(TargetArea* area) {
  lockedTarget.set(area);
  bFiring = true;
  onClients([&] { startSound(area != nullptr ? hitSound : missSound); });
}

// Stopping also drops the lock, which keeps the target flare hidden. Starting plays the miss sound
// because no target is known yet; the hit sound follows with the first lock.
void BulletContinuous::local_setFiring(bool firing) {
  bFiring = firing;
  if (!firing) lockedTarget.set(nullptr);
  onClients([&] {
    if (firing)
      startSound(missSound);
    else
      soundEmitter.stop(0.25);
  });
}

void BulletContinuous::local_onCollideAt(TargetArea* area, const Vec3& at) {
  Bullet::local_onCollideAt(area, at);
  onClients([&] {
    // Only the glints depend on the detail level; the damage has been dealt by then.
    if (detail() < 1) return;
    addEffect(GameController::EFFECT_LAYER,
              new EffectGlints(2, at.x, at.y, at.z, 50.0f, 75.0f, 0.0f, kTwoPi, 2.0));
  });
}

void BulletContinuous::startSound(Sound* sound) {
  if (sound == nullptr) return;
  const Vec3 ship = shipPosition();
  // The fifth argument grows with the strength: 0.15 at strength 1 and 0.45 at strength 2.
  soundEmitter.start(sound, ship.x, ship.y, ship.z, strength * 0.3 - 0.15, 0.0);
}

void BulletContinuous::tick(double time, double dt) {
  // The wobble advances before the drawing reads it, and the held visuals tick last, after
  // drawTick has placed them.
  wobble.tick(time, dt);
  onClients([&] { drawTick(time, dt); });
  KivBase::tick(time, dt);
  for (Renderable* visual :
       {static_cast<Renderable*>(beamEffect.get()), muzzleFlare.get(), targetFlare.get()})
    tickHeld(visual, time, dt);
}

void BulletContinuous::drawTick(double, double) {
  if (beamEffect == nullptr) return;
  // One random size per frame is shared by both flares: at strength 1 it lies between 0.75 and 3.
  float s = (0.25f + 0.75f * crtFraction()) * strength * 3.0f;
  const Vec3 flicker{s, s, 1.0f};
  const Vec3 thickness{1.0f, strength, 1.0f};
  beamEffect->bNoRender = !bFiring;
  muzzleFlare->bNoRender = !bFiring;
  // Hidden by default; only the branch with a locked target shows it again.
  targetFlare->bNoRender = true;
  const Place here = place();
  const Vec3& origin = here.outlet;
  muzzleFlare->set(nullptr, &origin, nullptr, &flicker);
  if (TargetArea* area = getLockedTarget()) {
    Vec3 d = area->centre - origin;
    // Never drawn backwards out of an outlet that lies inside the sphere.
    float dist = std::max(std::sqrt(plat::math::dot(d, d)) - area->radius, 0.0f);
    float angle = std::atan2(d.y, d.x);
    // A beam left of the ship bends only to one side, one right of it only to the other.
    if (wobble.progress >= 1.0f) {
      // A new bend is chosen only when the last one has been reached. At x of 0 it lies between -1
      // and 1, at negative x between -1 and 0, at positive x between 0 and 1.
      float r = 2.0f * crtFraction() - 1.0f;
      if (position.x < 0.0f)
        r = crtFraction() - 1.0f;
      else if (position.x > 0.0f)
        r = crtFraction();
      wobble.setTarget(r, 0.0f);
    }
    beamEffect->setShape(dist, wobble.value, 1);
    const Vec3 turn{0.0f, 0.0f, angle};
    beamEffect->set(nullptr, &origin, &turn, &thickness);
    const Vec3 at = origin + Vec3{std::cos(angle), std::sin(angle), 0.0f} * dist;
    targetFlare->bNoRender = false;
    targetFlare->set(nullptr, &at, nullptr, &flicker);
    soundEmitter.setPosition(area->centre.x, area->centre.y, area->centre.z);
    return;
  }
  // Without a target the beam runs straight along its direction for the field's height.
  beamEffect->setShape(fieldHeight(), 0.0f, 0);
  const Vec3 turn{0.0f, 0.0f, direction};
  beamEffect->set(nullptr, &origin, &turn, &thickness);
  soundEmitter.setPosition(here.ship.x, here.ship.y, here.ship.z);
  // The lock was lost with its sphere.
  if (hitSound != nullptr && soundEmitter.getSound() == hitSound) startSound(missSound);
}

void BulletContinuous::render() {
  GameObject::render();
  for (Renderable* visual :
       {static_cast<Renderable*>(beamEffect.get()), muzzleFlare.get(), targetFlare.get()})
    renderHeld(visual);
  // The null test matters because renderSector reads the beam's position.
  if ((kiv->debugLevel & 0x100) != 0 && beamEffect != nullptr && drawsHere()) renderSector();
}

// Shows the sector that shoot searches, as a triangle with sides 400 long. It is built around
// angle 0, so a spread of 0.4 puts its edges at 0.2 and -0.2.
void BulletContinuous::renderSector() {
  VertexBuffer vb(3);
  float half = spread / 2.0f;
  vb.vertices[0] = {0.0f, 0.0f, 0.0f, 0x2000FFFF, 0.0f, 0.0f};
  vb.vertices[1] = {400.0f * std::cos(half), 400.0f * std::sin(half), 0.0f, 0x40FFFFFF, 0.0f, 0.0f};
  vb.vertices[2] = {400.0f * std::cos(-half), 400.0f * std::sin(-half), 0.0f, 0x40FFFFFF, 0.0f, 0.0f};
  vb.upload();
  const Vec3& at = beamEffect->position;
  // The rotation has to come before the translation, or the triangle would swing around the
  // world's origin instead of the outlet.
  kiv->pKivGraphics->dxDevice->setTransform(
      plat::gfx::TransformType::World,
      plat::math::multiply(plat::math::rotationZ(direction), plat::math::translation(at.x, at.y, at.z)));
  vb.draw(nullptr, plat::gfx::prim::TriangleList, 0, -1);
}

// Sender and receiver must agree on this order of fields. The locked target is not among them; it
// travels by its own call.
void BulletContinuous::serialize(Packet& packet) {
  GameObject::serialize(packet);
  packet.doFloat(direction);
  packet.doFloat(spread);
  packet.doBool(bFiring);
  packet.doInt(damage);
  packet.doFloat(strength);
}
