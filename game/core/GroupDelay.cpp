/*
 * Keeps waiting members in a separate queue object and, on the server, moves them into the group
 * one by one as a countdown runs out. construct and addToDelayGroup only issue RPCs; their local_
 * counterparts do the work. construct has to come first, because it makes the queue without which
 * an added member is not acceptable.
 */
#include "game/core/GroupDelay.h"

#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(GroupDelay, EnemyGroup, Hashed, &RuntimeClass::make<GroupDelay>);

KIV_RPC_CLASS(RPC_GroupDelay_construct, 3, GroupDelay, &GroupDelay::local_construct, AsHalf, AsHalf, AsHalf);
KIV_RPC_CLASS_CHECKED(RPC_GroupDelay_addToDelayGroup, 3, GroupDelay, &GroupDelay::local_addToDelayGroup,
                      Enemy*);
KIV_REGISTER_RPC(RPC_GroupDelay_construct);
KIV_REGISTER_RPC(RPC_GroupDelay_addToDelayGroup);

// A member comes from nowhere else into a queue that exists.
bool RPC_GroupDelay_addToDelayGroup::isAcceptable(uint32_t) const {
  KivBase* queue = target->getQueue();
  return queue != nullptr && queue->canAdopt(std::get<0>(args));
}

GroupDelay::GroupDelay() = default;

GroupDelay::~GroupDelay() {
  deleteQueue(pQueue);
}

void GroupDelay::construct(double firstDelay, double newMinDelay, double newMaxDelay) {
  RPC_GroupDelay_construct(this, AsHalf{firstDelay}, AsHalf{newMinDelay}, AsHalf{newMaxDelay}).issue();
}

void GroupDelay::addToDelayGroup(Enemy* member) {
  RPC_GroupDelay_addToDelayGroup(this, member).issue();
}

void GroupDelay::local_construct(double firstDelay, double newMinDelay, double newMaxDelay) {
  EnemyGroup::local_construct();
  countdown = firstDelay;
  minDelay = newMinDelay;
  maxDelay = newMaxDelay;
  makeQueue(pQueue);
}

void GroupDelay::local_addToDelayGroup(Enemy* member) {
  holdBack(getQueue(), member);
}

bool GroupDelay::isFinished() {
  return emptyWith(getQueue());
}

void GroupDelay::tick(double time, double dt) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    ClearedFlag serverOnly(role->bExecutesOnClient);
    countdown -= dt;
    // A new delay is drawn only after a release, so once the queue is empty the countdown stays at
    // or below 0 and a latecomer goes in on the next tick. With delays of 2 and 4 and a draw of
    // 16384, the next wait is 2 + 0.5 * 2 = 3.
    while (countdown <= 0.0 && releaseFirst(getQueue()))
      countdown = minDelay + plat::sys::crtRand() / 32768.0 * (maxDelay - minDelay);
  }
  EnemyGroup::tick(time, dt);
}

void GroupDelay::serialize(Packet& packet) {
  EnemyGroup::serialize(packet);
  serializeQueue(packet, pQueue);
}
