/*
 * Holds what the pickups share: the start of their flight, its steps, the test for a collecting
 * ship, and the scoring. tick only runs the server's test; a derived pickup calls that first and
 * then moves itself with fall and bounceOffEdges, or with sink. A touch issues onCollect, whose
 * local_onCollect credits the player and, on the server, marks the pickup dead. position and
 * velocity are the state that all the flight steps work on.
 */
#include "game/weapons/Collectible.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/core/TargetAreaLink.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TargetArea.h"

KIV_REGISTER_CLASS(Collectible, GameObject, Hashed, &RuntimeClass::make<Collectible>);

KIV_RPC_CLASS_CHECKED(RPC_Collectible_onCollect, 3, Collectible, &Collectible::local_onCollect, TargetArea*);
KIV_RPC_CLASS(RPC_Collectible_setMeantFor, 3, Collectible, &Collectible::local_setMeantFor, PlayerInfo*);
KIV_REGISTER_RPC(RPC_Collectible_onCollect);
KIV_REGISTER_RPC(RPC_Collectible_setMeantFor);

// What collects is a sphere of a player's ship: one of anything else names no collector.
bool RPC_Collectible_onCollect::isAcceptable(uint32_t) const {
  return Collectible::collectorOf(std::get<0>(args)) != nullptr;
}

Collectible::Collectible() {
  radiusScale = 0.75f;
}

// Walks from the sphere to its ship and on to the ship's owner; a gap at either step gives null.
PlayerInfo* Collectible::collectorOf(TargetArea* area) {
  GameObject* ship = area != nullptr ? area->getParent() : nullptr;
  return ship != nullptr ? ship->findOwner() : nullptr;
}

void Collectible::jumpOut(const Vec3& at) {
  NetRandom& random = currentNetRole->netRandom;
  // Angle first, then speed: the order of the two draws must be the same on every machine, or
  // their shared random numbers no longer match.
  float a = random.getF(kTwoPi);
  float v = 100.0f + random.getF(200.0f);
  setPosition(at.x, at.y, at.z);
  velocity = Vec3{v * std::cos(a), v * std::sin(a), 0.0f};
}

void Collectible::dropFrom(const Vec3& at) {
  setPosition(at.x, at.y, at.z);
  velocity = Vec3{0.0f, -(50.0f + currentNetRole->netRandom.getF(50.0f)), 0.0f};
}

void Collectible::tick(double, double) {
  enemysupport::onServer([this] { collectOnServer(); });
}

void Collectible::collectOnServer() {
  GameController* gc = GameController::current();
  if (gc == nullptr) return;
  // Less than the full bounds count: a radius of 20 reaches 15.
  float reach = radiusScale * boundsRadius;
  // The cast relies on meantFor holding a PlayerInfo or null, which the setter's type and the
  // check in serialize ensure.
  PlayerInfo* reserved = static_cast<PlayerInfo*>(meantFor.get());
  for (KivBase* c = gc->playerAreaList.firstChild(); c != nullptr; c = c->nextSibling()) {
    TargetArea* area = static_cast<TargetAreaLink*>(c)->getArea();
    if (area == nullptr || !area->bActive) continue;
    GameObject* ship = area->getParent();
    if (ship == nullptr || ship->bDormant) continue;
    if (reserved != nullptr && ship->findOwner() != reserved) continue;
    // A shield's sphere does not collect.
    if (!area->bPrimary) continue;
    if (area->containsPoint(position, reach)) {
      onCollect(area);
      // One collector is enough: when two ships touch it in the same tick, the earlier in the list
      // gets it.
      return;
    }
  }
}

void Collectible::fall(double dt) {
  auto step = static_cast<float>(dt);
  // Velocity changes before the place does, so from rest under a gravity of -256 a step of 0.5
  // gives -128 and moves it down 64.
  velocity = velocity + gravity * step;
  setPosition(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
}

bool Collectible::bounceOffEdges() {
  bool bounced = false;
  RootObject* root = RootObject::current();
  auto w = static_cast<float>((root != nullptr ? root->fovWidth : 800) / 2);
  // The direction counts too: a pickup still outside but already on its way back must not report
  // another bounce.
  if (position.x < -w && velocity.x < 0.0f) {
    velocity.x = std::fabs(velocity.x);
    bounced = true;
  }
  if (position.x > w && velocity.x > 0.0f) {
    velocity.x = -std::fabs(velocity.x);
    bounced = true;
  }
  if (position.y < FLOOR && velocity.y < 0.0f) {
    velocity.y = std::fabs(velocity.y);
    // Sideways speed is halved as well: (80, -120) leaves as (40, 60). A fall at 90 would leave at
    // 45, below REST_SPEED, and end it.
    velocity = velocity * 0.5f;
    if (velocity.y < REST_SPEED) bDead = true;
    bounced = true;
  }
  // A pickup that has just died needs no bounce call, even if it also met a side edge.
  return bounced && !bDead;
}

void Collectible::sink(double dt) {
  auto step = static_cast<float>(dt);
  setPosition(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
  enemysupport::onServer([this] {
    RootObject* root = RootObject::current();
    auto bottom = static_cast<float>(-((root != nullptr ? root->fovHeight : 600) / 2));
    // Being below the edge is not enough; it stays until no part of it shows.
    if (position.y < bottom && !isVisible()) bDead = true;
  });
}

int Collectible::nextFrame(float& phase, double dt, const Texture* frames) {
  phase = std::fmod(phase + static_cast<float>(dt), 1.0f);
  // phase stays below 1, so with 9 skins the frames run from 0 to 7, and 0.5 gives 4.
  return static_cast<int>(phase * static_cast<float>(frames->getSkinCount() - 1));
}

void Collectible::local_onCollect(TargetArea* area) {
  PlayerInfo* collector = collectorOf(area);
  // The points are added wherever the call runs, but only the server removes the pickup.
  if (collector != nullptr && basePoints > 0) collector->addScore(basePoints);
  enemysupport::onServer([this] { bDead = true; });
}

void Collectible::onCollect(TargetArea* area) {
  RPC_Collectible_onCollect(this, area).issue();
}

void Collectible::setMeantFor(PlayerInfo* player) {
  RPC_Collectible_setMeantFor(this, player).issue();
}

void Collectible::local_setMeantFor(PlayerInfo* player) {
  meantFor.set(player);
}

void Collectible::serialize(Packet& packet) {
  GameObject::serialize(packet);
  KivBase* reserved = meantFor.get();
  packet.doPointer2(reserved);
  if (packet.isWriting || packet.hasFailed()) return;
  // Null passes, as it means anyone may collect; an object of another class fails the packet and
  // leaves meantFor unchanged.
  if (reserved != nullptr && !reserved->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) {
    packet.markFailed();
    return;
  }
  meantFor.set(reserved);
}
