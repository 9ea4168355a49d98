/*
 * Flies an arc-shaped shield around its owner's ship, with ShieldOrbit doing the circle
 * arithmetic. Where the construct RPC runs, local_construct fills the orbit, bends the arc and
 * adds the hit sphere; a replicated copy is completed by netPostReplicate from the values
 * serialize carried. Each tick advances the orbit before placing the shield, and the server then
 * sends the angle when due and tests for crashes at the new place.
 */
#include "game/weapons/SpinShield.h"

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/QuadArc.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TargetArea.h"

KIV_REGISTER_CLASS(SpinShield, SpaceshipAddon, Hashed, &RuntimeClass::make<SpinShield>);

KIV_RPC_CLASS(RPC_SpinShield_construct, 3, SpinShield, &SpinShield::local_construct, PlayerInfo*, float,
              float, float);
KIV_RPC_CLASS(RPC_SpinShield_sync, 2, SpinShield, &SpinShield::local_sync, float);
// Registered for the class numbering: crashes travel as the game object's call.
KIV_RPC_CLASS_CHECKED(RPC_SpinShield_onCrashInto, 3, SpinShield, &SpinShield::local_onCrashInto, TargetArea*,
                      TargetArea*);
KIV_REGISTER_RPC(RPC_SpinShield_construct);
KIV_REGISTER_RPC(RPC_SpinShield_sync);
KIV_REGISTER_RPC(RPC_SpinShield_onCrashInto);

bool RPC_SpinShield_onCrashInto::isAcceptable(uint32_t) const {
  // Both target areas must be present; the call's uint32_t argument plays no part in the decision.
  return std::get<0>(args) != nullptr && std::get<1>(args) != nullptr;
}

using namespace enemysupport;

namespace {

// The data set has no second energy streak; the shield then wears the first one.
const Quad* streak() {
  ResourceManager* resources = kiv->pResourceManager;
  // A name that is not found and a resource that is not a Quad both end as null here and lead to
  // the fallback.
  auto* own = dynamic_cast<Quad*>(resources->find("energyPull2:0", false));
  return own != nullptr ? own : resources->get<Quad>("energyPull:0");
}

}  // namespace

SpinShield::SpinShield() {
  auto* skinArc = new QuadArc();
  skinArc->copyUV(streak());
  skinArc->segments = 8;
  // setSegments takes no argument, so the count has to be stored before the call.
  skinArc->setSegments();
  setSkin(skinArc);
  bOwnsSkin = true;
}

QuadArc* SpinShield::arc() const {
  // Holds as long as the skin is the arc made in the constructor.
  return static_cast<QuadArc*>(skin);
}

// Along the orbit, its left end at the shield's place; an orbit of no radius leaves it straight.
void SpinShield::bend() {
  QuadArc* a = arc();
  // Width over radius is the angle that the arc covers on the orbit: a width of 64 at radius 128
  // gives 0.5 radians.
  a->setBend(orbit.radius != 0.0f ? a->width / orbit.radius : 0.0f);
  a->setAnchor(4);
  updateXform();
}

void SpinShield::construct(PlayerInfo* newOwner, float newRadius, float newAngularSpeed, float newPhase) {
  RPC_SpinShield_construct(this, newOwner, newRadius, newAngularSpeed, newPhase).issue();
}

void SpinShield::sync(float newAngle) {
  RPC_SpinShield_sync(this, newAngle).issue();
}

void SpinShield::local_construct(PlayerInfo* newOwner, float newRadius, float newAngularSpeed,
                                 float newPhase) {
  SpaceshipAddon::local_construct(newOwner);
  orbit.radius = newRadius;
  orbit.angularSpeed = newAngularSpeed;
  orbit.phase = newPhase;
  // Bending comes first, so that the sphere's centre is taken from the arc in its final shape.
  bend();
  addHitSphere(this, arc()->skin2local(Vec3{0.0f, 0.0f, 0.0f}), SPHERE_RADIUS);
  onServer([this] { bNoRender = true; });
}

void SpinShield::netPostReplicate() {
  // The list belongs to the game controller, so without a current one the sphere is not linked.
  if (GameController* gc = GameController::current()) linkTargetAreas(&gc->playerAreaList);
  bend();
}

void SpinShield::serialize(Packet& packet) {
  GameObject::serialize(packet);
  orbit.serialize(packet);
}

void SpinShield::tick(double, double dt) {
  orbit.advance(dt);
  // The quarter turn lays the arc along the circle's tangent instead of pointing away from the
  // ship.
  orbit.place(*this, kPi / 2.0f);
  onServer([this] {
    // Sent after the advance, so it is the angle at which the server has just placed the shield.
    if (ShieldOrbit::syncDue()) sync(orbit.angle);
    checkCrashIntoEnemies();
  });
}

void SpinShield::local_onCrashInto(TargetArea*, TargetArea*) {
  // Which areas met does not matter: any crash that arrives here has the server mark the shield
  // dead.
  ShieldOrbit::onCrash(*this);
}
