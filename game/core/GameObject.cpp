/*
 * Carries out the shared behaviour of world objects. Setters such as setOwner and setDormant
 * change nothing themselves: each issues a remote call, and the matching local_ method makes the
 * change where that call runs. Hit spheres hang under targetAreas, are moved by updateXform and
 * are tested against the controller's enemy list, with hits leaving through the same kind of call.
 * The sound helpers at the end stay silent on a server role.
 */
#include "game/core/GameObject.h"

#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/TargetAreaLink.h"
#include "game/enemies/TargetArea.h"

KIV_REGISTER_CLASS(GameObject, Renderable, Hashed, &RuntimeClass::make<GameObject>);

KIV_RPC_CLASS(RPC_GameObject_setOwner, 3, GameObject, &GameObject::local_setOwner, PlayerInfo*);
KIV_RPC_CLASS(RPC_GameObject_setDormant, 3, GameObject, &GameObject::local_setDormant, bool);
// The vector travels as two floats, and local_setPosition puts z back as 0.
KIV_RPC_CLASS(RPC_GameObject_setPosition, 3, GameObject, &GameObject::local_setPosition, AsVector2);
KIV_RPC_CLASS(RPC_GameObject_onStateChange, 3, GameObject, &GameObject::local_onStateChange);
KIV_RPC_CLASS(RPC_GameObject_onCrashInto, 3, GameObject, &GameObject::local_onCrashInto, TargetArea*,
              TargetArea*);
KIV_REGISTER_RPC(RPC_GameObject_setOwner);
KIV_REGISTER_RPC(RPC_GameObject_setDormant);
KIV_REGISTER_RPC(RPC_GameObject_setPosition);
KIV_REGISTER_RPC(RPC_GameObject_onStateChange);
KIV_REGISTER_RPC(RPC_GameObject_onCrashInto);

using plat::math::Vec3;

GameObject::GameObject() {
  targetAreas.heldBy = this;
}

// The owner goes first, then the spheres with their node, then the drawable part.
GameObject::~GameObject() {
  owner.set(nullptr);
}

void GameObject::render() {
  if (bRenderChildrenFirst) {
    KivBase::render();
    Renderable::render();
  } else {
    Renderable::render();
    KivBase::render();
  }
}

void GameObject::updateXform() {
  Renderable::updateXform();
  for (KivBase* c = targetAreas.firstChild(); c != nullptr; c = c->nextSibling())
    static_cast<TargetArea*>(c)->updateWorldPosition();
}

void GameObject::serialize(Packet& packet) {
  KivBase::serialize(packet);
  owner.serialize(packet, &PlayerInfo::classRecord);
  // Copies: the two-float form clears z in what it writes from.
  Vec3 p = position;
  // Of the rotation only z is stored, so after a read x and y are 0.
  float angle = rotation.z;
  Vec3 s = scale;
  float h = heading;
  packet.doVector2(p);
  packet.doFloat(angle);
  packet.doVector2(s);
  packet.doFloat(h);
  // Values reach the object only from a read that has not failed so far; a writer leaves its own
  // transform alone. The heading goes through setHeading because headingDir is not in the packet
  // and has to be derived again.
  if (!packet.isWriting && !packet.hasFailed()) {
    Vec3 r{0.0f, 0.0f, angle};
    set(nullptr, &p, &r, &s);
    setHeading(h);
  }
  packet.doBool(bDormant);
  // Only spheres: they are taken as such everywhere.
  targetAreas.serializeChildren(packet, &TargetArea::classRecord);
}

void GameObject::onStateChange() {
  // The state is stored before the broadcast because the call itself carries no state value.
  setStateRaw(state);
  broadcastStateChange();
}

int GameObject::calcPoints() {
  static constexpr int kFactor[3] = {1, 3, 9};
  GameController* gc = GameController::current();
  KIV_ASSERT_AS(gc != nullptr, "GC!=NULL");
  // The difficulty indexes a table of three, so it has to be 0 to 2. With basePoints 50,
  // difficulty 2 gives 50 * 9 = 450.
  KIV_ASSERT_AS(gc->difficulty >= 0 && gc->difficulty <= 2, "GC->difficulty<=2");
  return basePoints * kFactor[gc->difficulty];
}

int GameObject::takeDamage(GameObject*, int, uint32_t, const Vec3&, TargetArea*) {
  return 0;
}

PlayerInfo* GameObject::findOwner() const {
  return static_cast<PlayerInfo*>(owner.get());
}

PlayerInfo* GameObject::getOwner() const {
  PlayerInfo* owner2 = findOwner();
  KIV_ASSERT_AS(owner2 != nullptr, "owner2!=NULL");
  return owner2;
}

bool GameObject::isVisible() {
  // With bSkipVisibility set, the answer is whatever bVisible last held.
  if (!bSkipVisibility) updateVisibility();
  return bVisible;
}

// Links are made only for spheres attached by now, and a second call with the same list would add
// a second link for each.
void GameObject::linkTargetAreas(KivBase* list) {
  for (KivBase* c = targetAreas.firstChild(); c != nullptr; c = c->nextSibling())
    list->addLast(new TargetAreaLink(static_cast<TargetArea*>(c)));
}

TargetArea* GameObject::firstTargetArea() const {
  return static_cast<TargetArea*>(targetAreas.firstChild());
}

// Without a controller there is no enemy list, and nothing is tested.
void GameObject::checkCrashIntoEnemies() {
  GameController* gc = GameController::current();
  if (gc == nullptr) return;
  for (KivBase* c = targetAreas.firstChild(); c != nullptr; c = c->nextSibling()) {
    auto* own = static_cast<TargetArea*>(c);
    if (!own->bActive) continue;
    for (KivBase* l = gc->enemyAreaList.firstChild(); l != nullptr; l = l->nextSibling()) {
      TargetArea* other = static_cast<TargetAreaLink*>(l)->getArea();
      // A link can outlive its sphere, so getArea may return null until the controller drops the
      // entry.
      if (other == nullptr || !other->bActive) continue;
      GameObject* enemy = other->getParent();
      // A dormant enemy cannot be hit, while a sphere without a parent object still counts.
      if (enemy != nullptr && enemy->bDormant) continue;
      if (own->sweptOverlaps(*other)) {
        onCrashInto(own, other);
        // Ends the search for this sphere only. The next own sphere starts again from the head of
        // the list, so two spheres touching one enemy give two reports.
        break;
      }
    }
  }
}

// Keeps headingDir a unit vector in step with the angle, in radians: 0 gives (1, 0, 0). Writing
// heading directly would leave the direction stale.
void GameObject::setHeading(float angle) {
  heading = angle;
  headingDir = {std::cos(angle), std::sin(angle), 0.0f};
}

void GameObject::setOwner(PlayerInfo* player) {
  RPC_GameObject_setOwner(this, player).issue();
}

void GameObject::setDormant(bool dormant) {
  RPC_GameObject_setDormant(this, dormant).issue();
}

void GameObject::broadcastStateChange() {
  RPC_GameObject_onStateChange(this).issue();
}

void GameObject::onCrashInto(TargetArea* own, TargetArea* other) {
  RPC_GameObject_onCrashInto(this, own, other).issue();
}

void GameObject::local_setOwner(PlayerInfo* player) {
  owner.set(player);
}

namespace {

// The role's executing-on-server flag cleared for the call, so that the client plays it.
template <class F>
void playWhereHeard(F&& play) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) return;
  // With no role there is no flag to clear, so the sound plays directly.
  if (role == nullptr) {
    play();
    return;
  }
  ClearedFlag clientOnly(role->bExecutesOnServer);
  play();
}

}  // namespace

void playSoundLocal(Sound* sound) {
  if (sound != nullptr) playWhereHeard([sound] { sound->play(); });
}

void playSoundLocalAt(Sound* sound, const Vec3& position, float lowest, float highest) {
  if (sound != nullptr)
    playWhereHeard([&] { sound->playAt(position.x, position.y, position.z, lowest, highest); });
}
