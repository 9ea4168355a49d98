#include "game/weapons/Collectible.h"

#include <cmath>

#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/core/TargetAreaLink.h"
#include "game/enemies/TargetArea.h"

KIV_REGISTER_CLASS(Collectible, GameObject, Hashed, &RuntimeClass::make<Collectible>);

KIV_RPC_CLASS(RPC_Collectible_onCollect, 3, Collectible, &Collectible::local_onCollect, TargetArea*);
KIV_RPC_CLASS(RPC_Collectible_setMeantFor, 3, Collectible, &Collectible::local_setMeantFor, PlayerInfo*);
KIV_REGISTER_RPC(RPC_Collectible_onCollect);
KIV_REGISTER_RPC(RPC_Collectible_setMeantFor);

Collectible::Collectible() {
  bSkipVisibility = true;
}

PlayerInfo* Collectible::collectorOf(TargetArea* area) {
  GameObject* ship = area != nullptr ? area->getParent() : nullptr;
  return ship != nullptr ? ship->findOwner() : nullptr;
}

void Collectible::jumpOut(const Vec3& at) {
  NetRandom& random = currentNetRole->netRandom;
  float a = random.getF(6.2831855f);
  float v = 100.0f + random.getF(200.0f);
  setPosition(at.x, at.y, at.z);
  velocity = Vec3{v * std::cos(a), v * std::sin(a), 0.0f};
}

void Collectible::tick(double, double dt) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    ClearedFlag serverOnly(role->bExecutesOnClient);
    serverCollect();
    RootObject* root = RootObject::current();
    float bottom = root != nullptr ? -0.5f * static_cast<float>(root->fovHeight) : -300.0f;
    if (!bDead && position.y < bottom - BELOW_FIELD && velocity.y <= 0.0f) bDead = true;
  }
  float step = static_cast<float>(dt);
  velocity = velocity + gravity * step;
  setPosition(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
}

void Collectible::serverCollect() {
  GameController* gc = GameController::current();
  if (gc == nullptr || bDead) return;
  PlayerInfo* reserved = static_cast<PlayerInfo*>(meantFor.get());
  for (KivBase* c = gc->playerAreaList.firstChild(); c != nullptr; c = c->nextSibling()) {
    TargetArea* area = static_cast<TargetAreaLink*>(c)->getArea();
    if (area == nullptr || !area->bActive || !area->bPrimary) continue;
    GameObject* ship = area->getParent();
    if (ship == nullptr || ship->bDormant) continue;
    if (reserved != nullptr && ship->findOwner() != reserved) continue;
    if (area->containsPoint(position, REACH)) {
      onCollect(area);
      return;
    }
  }
}

void Collectible::local_onCollect(TargetArea* area) {
  PlayerInfo* collector = collectorOf(area);
  if (collector != nullptr && basePoints > 0) collector->addScore(basePoints);
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    ClearedFlag serverOnly(role->bExecutesOnClient);
    bDead = true;
  }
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
  packet.doVector2(velocity);
  if (packet.isWriting || packet.hasFailed()) return;
  if (reserved != nullptr && !reserved->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) {
    packet.markFailed();
    return;
  }
  meantFor.set(reserved);
}
