/*
 * Flies a hit sphere around a ship on an orbit that each machine advances by itself and the server
 * corrects. The construct call's body fills the orbit and adds the sphere, which has to exist
 * before netPostReplicate links it. Each tick moves the pan first; the server then sends a due
 * correction and tests for crashes, while clients turn the flip phase into a skin.
 */
#include "game/weapons/AddonPanShield.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TargetArea.h"

KIV_REGISTER_CLASS(AddonPanShield, SpaceshipAddon, Hashed, &RuntimeClass::make<AddonPanShield>);

KIV_RPC_CLASS(RPC_AddonPanShield_construct, 3, AddonPanShield, &AddonPanShield::local_construct, PlayerInfo*,
              float, float, float);
KIV_RPC_CLASS(RPC_AddonPanShield_sync, 2, AddonPanShield, &AddonPanShield::local_sync, float);
// Registered for the class numbering: crashes travel as the game object's call.
KIV_RPC_CLASS_CHECKED(RPC_AddonPanShield_onCrashInto, 3, AddonPanShield, &AddonPanShield::local_onCrashInto,
                      TargetArea*, TargetArea*);
KIV_REGISTER_RPC(RPC_AddonPanShield_construct);
KIV_REGISTER_RPC(RPC_AddonPanShield_sync);
KIV_REGISTER_RPC(RPC_AddonPanShield_onCrashInto);

// A crash call with either sphere missing is not acceptable, although the pan's own body reads
// neither of them.
bool RPC_AddonPanShield_onCrashInto::isAcceptable(uint32_t) const {
  return std::get<0>(args) != nullptr && std::get<1>(args) != nullptr;
}

using namespace enemysupport;

AddonPanShield::AddonPanShield() : sprite(findTexture("fryingPan")), animPhase(crtFraction()) {
  setSkin(sprite->getSkin(0));
}

void AddonPanShield::construct(PlayerInfo* newOwner, float newRadius, float newAngularSpeed, float newPhase) {
  RPC_AddonPanShield_construct(this, newOwner, newRadius, newAngularSpeed, newPhase).issue();
}

void AddonPanShield::sync(float newAngle) {
  RPC_AddonPanShield_sync(this, newAngle).issue();
}

void AddonPanShield::local_construct(PlayerInfo* newOwner, float newRadius, float newAngularSpeed,
                                     float newPhase) {
  SpaceshipAddon::local_construct(newOwner);
  orbit.radius = newRadius;
  orbit.angularSpeed = newAngularSpeed;
  orbit.phase = newPhase;
  addHitSphere(this, Vec3{-14.0f, 0.0f, 0.0f}, SPHERE_RADIUS);
  // The server draws no add-on.
  onServer([this] { bNoRender = true; });
}

// Without a running game there is no players' list, and the sphere stays unlinked.
void AddonPanShield::netPostReplicate() {
  if (GameController* gc = GameController::current()) linkTargetAreas(&gc->playerAreaList);
}

// The flip phase is left out: it affects only the drawing, so machines may show different skins
// for the same pan.
void AddonPanShield::serialize(Packet& packet) {
  GameObject::serialize(packet);
  orbit.serialize(packet);
}

void AddonPanShield::tick(double, double dt) {
  orbit.advance(dt);
  // Placing comes before the crash test, so the server tests the sphere where this tick has put
  // it.
  orbit.place(*this, -kPi / 2.0f);
  onServer([this] {
    if (ShieldOrbit::syncDue()) sync(orbit.angle);
    checkCrashIntoEnemies();
  });
  onClients([this, dt] {
    animPhase += static_cast<float>(dt);
    // Dropping the whole part keeps the phase below 1 even after a frame longer than a second.
    animPhase -= std::floor(animPhase);
    // The phase is folded into a rise and a fall between 0 and 0.5. With 9 skins, phase 0.25 gives
    // skin 4, 0.5 gives the last one, 8, and 0.75 gives 4 again, so the index stays within the
    // skins.
    float p = animPhase < 0.5f ? animPhase : 1.0f - animPhase;
    int32_t n = sprite->getSkinCount();
    setSkin(sprite->getSkin(static_cast<int32_t>(2.0f * static_cast<float>(n - 1) * p)));
  });
}

void AddonPanShield::local_onCrashInto(TargetArea*, TargetArea*) {
  ShieldOrbit::onCrash(*this);
}
