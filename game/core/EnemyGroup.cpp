/*
 * Keeps a formation together: enemies join as children, the group's own navigator carries it, and
 * on the server it ends itself and pays the bonus. Joining is a remote call whose local half links
 * the member and ties its navigator to the group. A member's death feeds the kill count and the
 * order flag, which the server reads when the group is finished or its navigator ends it. The
 * queue helpers serve groups that keep members dormant until their turn.
 */
#include "game/core/EnemyGroup.h"

#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"

KIV_REGISTER_CLASS(EnemyGroup, Enemy, Hashed, &RuntimeClass::make<EnemyGroup>);

KIV_RPC_CLASS(RPC_EnemyGroup_construct, 3, EnemyGroup, &EnemyGroup::local_construct);
KIV_RPC_CLASS_CHECKED(RPC_EnemyGroup_addToGroup, 3, EnemyGroup, &EnemyGroup::local_addToGroup, Enemy*);
KIV_RPC_CLASS(RPC_EnemyGroup_setDormant, 3, EnemyGroup, &EnemyGroup::local_setDormant, bool);
KIV_REGISTER_RPC(RPC_EnemyGroup_construct);
KIV_REGISTER_RPC(RPC_EnemyGroup_addToGroup);
KIV_REGISTER_RPC(RPC_EnemyGroup_setDormant);

// A member joins from nowhere else, and never holds the group.
bool RPC_EnemyGroup_addToGroup::isAcceptable(uint32_t) const {
  return target->canAdopt(std::get<0>(args));
}

EnemyGroup::EnemyGroup() {
  bCountsAsEnemy = false;
}

EnemyGroup::~EnemyGroup() = default;

void EnemyGroup::construct() {
  RPC_EnemyGroup_construct(this).issue();
}

void EnemyGroup::addToGroup(Enemy* enemy) {
  RPC_EnemyGroup_addToGroup(this, enemy).issue();
}

void EnemyGroup::local_construct() {
  Enemy::local_construct();
  if (Navigator* nav = getNavigator()) nav->parentWeight = 1.0f;
}

void EnemyGroup::local_addToGroup(Enemy* enemy) {
  if (!canAdopt(enemy)) return;
  addLast(enemy);
  // Tied only once the member is linked, so an enemy that was refused keeps the group its
  // navigator had.
  if (Navigator* nav = enemy->getNavigator()) nav->group.set(this);
}

void EnemyGroup::local_setDormant(bool dormant) {
  GameObject::local_setDormant(dormant);
  for (KivBase* c = firstChild(); c != nullptr; c = c->nextSibling()) {
    if (c->getRuntimeClass()->isKindOf(&GameObject::classRecord))
      static_cast<GameObject*>(c)->setDormant(dormant);
  }
}

void EnemyGroup::onMemberKilled(Enemy* member) {
  ++kills;
  // Joining appends, so the first child is the oldest member left. The killed member must still be
  // linked here, or the next one would stand first and the order would look broken. With A, B and
  // C joined, losing B before A clears the flag, and nothing here sets it again.
  if (firstChild() != member) bInOrder = false;
}

void EnemyGroup::groupTick(double time, double dt) {
  if (Navigator* nav = getNavigator()) {
    nav->tick(time, dt);
    setPosition(nav->worldPosition.x, nav->worldPosition.y, nav->worldPosition.z);
    if (nav->headingEnum != 4) setAngle(nav->worldHeading);
  }
  NetRole* role = currentNetRole;
  if (role == nullptr || !role->isServer || bDead) return;
  ClearedFlag serverOnly(role->bExecutesOnClient);
  Navigator* nav = getNavigator();
  if (!((bFinishWhenEmpty && isFinished()) || (nav != nullptr && nav->killsOwner()))) return;
  // Four kills are the least that pay. The bonus is also due when the navigator ends the group
  // while members are still alive.
  if (bInOrderBonus && bInOrder && kills > 3) {
    if (RootObject* root = RootObject::current(); root != nullptr && root->getPlayers() != nullptr) {
      for (KivBase* c = root->getPlayers()->firstChild(); c != nullptr; c = c->nextSibling()) {
        if (c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord))
          static_cast<PlayerInfo*>(c)->giveBonus(IN_ORDER_BONUS, kills);
      }
    }
  }
  // Together with the early return above, this keeps later ticks from paying the bonus again.
  bDead = true;
}

void EnemyGroup::tick(double time, double dt) {
  groupTick(time, dt);
  Enemy::tick(time, dt);
}

KivBase* EnemyGroup::makeQueue(ObjectReference& queue) {
  auto* holder = new KivBase();
  if (NetRole* role = currentNetRole) role->registerObject(holder, 0);
  queue.set(holder);
  return holder;
}

void EnemyGroup::deleteQueue(ObjectReference& queue) {
  KivBase* holder = queue.get();
  queue.set(nullptr);
  if (holder != nullptr) RootObject::deleteObject(holder);
}

void EnemyGroup::serializeQueue(Packet& packet, ObjectReference& queue) {
  KivBase* holder = queue.get();
  packet.doPointer2(holder);
  if (packet.isWriting || packet.hasFailed()) return;
  // A plain holder of its own: deleting it must never take a placed object with it.
  if (holder != nullptr &&
      (holder->pOwner != nullptr || holder->getRuntimeClass() != &KivBase::classRecord)) {
    packet.markFailed();
    return;
  }
  // A null holder is accepted from the wire; the other queue methods treat it as an empty queue.
  queue.set(holder);
}

void EnemyGroup::holdBack(KivBase* queue, Enemy* member) {
  if (queue == nullptr || !queue->canAdopt(member)) return;
  queue->add(member);
  member->setDormant(true);
}

bool EnemyGroup::releaseFirst(KivBase* queue) {
  KivBase* first = queue != nullptr ? queue->firstChild() : nullptr;
  if (first == nullptr) return false;
  // Unlinked before it joins, because a group adopts only members that belong nowhere else.
  queue->remove(first);
  if (!first->getRuntimeClass()->isKindOf(&Enemy::classRecord)) {
    // Such an entry cannot join, yet the answer is true, since the queue did give one up.
    RootObject::deleteObject(first);
    return true;
  }
  auto* member = static_cast<Enemy*>(first);
  member->setDormant(false);
  addToGroup(member);
  return true;
}

bool EnemyGroup::emptyWith(const KivBase* queue) const {
  return firstChild() == nullptr && (queue == nullptr || queue->firstChild() == nullptr);
}
