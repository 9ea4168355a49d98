/*
 * Tops the group up from a queue of waiting members on every server tick, so a place that falls
 * free is soon filled. construct makes that queue and so goes before addToFirstNGroup; both only
 * issue RPCs, and their local_ counterparts change the state.
 */
#include "game/core/GroupFirstN.h"

#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"

KIV_REGISTER_CLASS(GroupFirstN, EnemyGroup, Hashed, &RuntimeClass::make<GroupFirstN>);

KIV_RPC_CLASS(RPC_GroupFirstN_construct, 3, GroupFirstN, &GroupFirstN::local_construct, int32_t);
KIV_RPC_CLASS_CHECKED(RPC_GroupFirstN_addToFirstNGroup, 3, GroupFirstN, &GroupFirstN::local_addToFirstNGroup,
                      Enemy*);
KIV_REGISTER_RPC(RPC_GroupFirstN_construct);
KIV_REGISTER_RPC(RPC_GroupFirstN_addToFirstNGroup);

// A member comes from nowhere else into a queue that exists.
bool RPC_GroupFirstN_addToFirstNGroup::isAcceptable(uint32_t) const {
  KivBase* queue = target->getQueue();
  return queue != nullptr && queue->canAdopt(std::get<0>(args));
}

GroupFirstN::GroupFirstN() {
  bInOrderBonus = false;
}

GroupFirstN::~GroupFirstN() {
  deleteQueue(pQueue);
}

void GroupFirstN::construct(int32_t n) {
  RPC_GroupFirstN_construct(this, n).issue();
}

void GroupFirstN::addToFirstNGroup(Enemy* member) {
  RPC_GroupFirstN_addToFirstNGroup(this, member).issue();
}

void GroupFirstN::local_construct(int32_t n) {
  EnemyGroup::local_construct();
  maxActive = n;
  makeQueue(pQueue);
}

void GroupFirstN::local_addToFirstNGroup(Enemy* member) {
  holdBack(getQueue(), member);
}

bool GroupFirstN::isFinished() {
  return emptyWith(getQueue());
}

void GroupFirstN::tick(double time, double dt) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    ClearedFlag serverOnly(role->bExecutesOnClient);
    // The loop relies on each release raising getCount: with maxActive 5 and two members active,
    // three go in within one tick. An n of 0 or less releases nothing, so the group cannot finish
    // while its queue holds a member.
    while (getCount() < maxActive && releaseFirst(getQueue())) {
    }
  }
  EnemyGroup::tick(time, dt);
}

void GroupFirstN::serialize(Packet& packet) {
  EnemyGroup::serialize(packet);
  serializeQueue(packet, pQueue);
}
