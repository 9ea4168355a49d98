/*
 * Runs a beep-and-zap cycle on a drone that follows its navigator. local_onStateChange alternates
 * the two states, each setting the delay of the other, and on the zap the server issues attack.
 * local_attack then handles the laser: the server tests it against the player areas and reports a
 * hit through onLaserCollided, while the clients draw the beam and play the sound. The facing
 * decides both the heading of the laser and the mirroring of the sprite, so it is replicated along
 * with the interval and the state.
 */
#include "game/enemies/Bugle.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/core/TargetAreaLink.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/EffectFlare.h"
#include "game/weapons/EffectLaserGreen.h"
#include "game/weapons/EffectSparks.h"

KIV_REGISTER_CLASS(Bugle, Enemy, Hashed, &RuntimeClass::make<Bugle>);

KIV_RPC_CLASS(RPC_Bugle_construct, 3, Bugle, &Bugle::local_construct, AsHalf, AsHalf, int32_t);
KIV_RPC_CLASS(RPC_Bugle_attack, 3, Bugle, &Bugle::local_attack, AsVector2, int32_t);
KIV_RPC_CLASS(RPC_Bugle_onLaserCollided, 3, Bugle, &Bugle::local_onLaserCollided, TargetArea*);
KIV_RPC_CLASS(RPC_Bugle_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_Bugle_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_RPC_CLASS(RPC_Bugle_onStateChange, 3, GameObject, &GameObject::local_onStateChange);
KIV_REGISTER_RPC(RPC_Bugle_construct);
KIV_REGISTER_RPC(RPC_Bugle_attack);
KIV_REGISTER_RPC(RPC_Bugle_onLaserCollided);
KIV_REGISTER_RPC(RPC_Bugle_onDamageTaken);
KIV_REGISTER_RPC(RPC_Bugle_onDeath);
KIV_REGISTER_RPC(RPC_Bugle_onStateChange);

using namespace enemysupport;

namespace {

// Where the beep light of the sprite is, above the drone's centre.
constexpr float kLightAbove = 58.0f;

}  // namespace

Bugle::Bugle() : laserLength(fieldWidth()) {
  setSkin(findSkin("bugle:0"));
  basePoints = 15000;
  setDrop(DROP_POWERUP, 1.0f / 30.0f, 1);
}

void Bugle::construct(double firstDelay, double interval, int32_t newFacing) {
  RPC_Bugle_construct(this, AsHalf{firstDelay}, AsHalf{interval}, newFacing).issue();
}

void Bugle::attack(const Vec3& at, int32_t kind) {
  RPC_Bugle_attack(this, AsVector2{at}, kind).issue();
}

void Bugle::onLaserCollided(TargetArea* area) {
  RPC_Bugle_onLaserCollided(this, area).issue();
}

// The facing has to be 1 or -1: here anything but 1 means left, and netPostReplicate uses it as
// the x scale, where 0 would flatten the drone to nothing.
void Bugle::local_construct(double firstDelay, double interval, int32_t newFacing) {
  Enemy::local_construct();
  beepInterval = interval;
  facing = newFacing;
  setHeading(facing == 1 ? 0.0f : kPi);
  setHealth(levelScaled(500, 150));
  addHitSphere(this, Vec3{-15.0f, -12.0f, 0.0f}, 25.0f);
  setState(BEEP, firstDelay);
}

void Bugle::netPostReplicate() {
  Enemy::netPostReplicate();
  setScale(static_cast<float>(facing), 1.0f, 1.0f);
}

void Bugle::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  setPosition(nav->worldPosition.x, nav->worldPosition.y, nav->worldPosition.z);
  // The flashes are local children, drawn in the field's frame: they follow the light by hand.
  for (KivBase* c = firstChild(); c != nullptr; c = c->nextSibling()) {
    // Children that are not Renderables fail the cast and are passed over.
    if (auto* flash = dynamic_cast<Renderable*>(c))
      flash->setPosition(position.x, position.y + kLightAbove, position.z);
  }
  Enemy::tick(time, dt);
}

// A full cycle lasts beepInterval plus the half second between beep and zap: with an interval of
// 2, a zap comes every 2.5 seconds.
void Bugle::local_onStateChange() {
  if (state == BEEP) {
    onClients([this] {
      const Vec3& p = position;
      addLast(new EffectFlare(p.x, p.y + kLightAbove, p.z, 0xFFFFFFFF, 1.0f, 2.5, 3));
      playAt("bugleBeep", p, 0.0f, 0.0f);
    });
    setState(ZAP, 0.5);
  } else if (state == ZAP) {
    onServer([this] { attack(position, 0); });
    setState(BEEP, beepInterval);
  }
}

// The offset goes through the world matrix, so an x scale of -1 turns 48 to the right into 48 to
// the left without a separate case for the facing.
Bugle::Vec3 Bugle::muzzle() {
  return transformCoord(Vec3{48.0f, -15.0f, 0.0f}, world);
}

// Both arguments go unused: the muzzle is worked out afresh from the drone's own matrix.
void Bugle::local_attack(const Vec3&, int32_t) {
  Vec3 from = muzzle();
  onServer([this, &from] {
    GameController* gc = GameController::current();
    if (gc == nullptr) return;
    // The search ends at the first hit, so one zap strikes at most one area. Inactive areas and
    // those whose parent is dormant do not stop the beam.
    for (KivBase* c = gc->playerAreaList.firstChild(); c != nullptr; c = c->nextSibling()) {
      TargetArea* area = static_cast<TargetAreaLink*>(c)->getArea();
      if (area == nullptr || !area->bActive) continue;
      GameObject* parent = area->getParent();
      if (parent != nullptr && parent->bDormant) continue;
      if (!area->hitByBeam(from, heading, laserLength, 0.0f, nullptr, nullptr)) continue;
      onLaserCollided(area);
      return;
    }
  });
  onClients([this, &from] {
    addEffect(GameController::LOW_EFFECT_LAYER,
              new EffectLaserGreen(from.x, from.y, from.z, laserLength, heading, 0));
    playAt("bugleZap", position, 0.0f, 0.0f);
  });
}

// A call that arrives without an area does nothing.
void Bugle::local_onLaserCollided(TargetArea* area) {
  if (area != nullptr) area->hit(this, 100, 2, area->centre);
}

// The reader takes the fields in the order they were written, so that order must stay the same on
// both ends. The values are read into copies and kept only if the packet has not failed.
void Bugle::serialize(Packet& packet) {
  Enemy::serialize(packet);
  ObjectState::serialize(packet);
  int32_t f = facing;
  double interval = beepInterval;
  packet.doInt(f);
  packet.doDoubleAsHalf(interval);
  if (packet.isWriting || packet.hasFailed()) return;
  facing = f;
  beepInterval = interval;
}

void Bugle::local_onDamageTaken(const Vec3& at, bool fatal) {
  if (fatal || !drawsHere()) return;
  playThrottled(lastRicochetTime, "ricochet", 3, at, -0.25f, 0.25f);
}

void Bugle::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    addEffect(GameController::EFFECT_LAYER, new EffectSparks(detail() == 0 ? 5 : 10, p.x, p.y, p.z, 100.0f,
                                                             200.0f, 0.0f, kTwoPi, 0xFF8080FF, 1.0, 5.0f));
    playAt("explosionSmall", p, -0.25f, 0.0f);
  });
}
