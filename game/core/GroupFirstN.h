// A group that keeps at most N members active and lets a held-back one in whenever an active one
// is gone: a swarm of which only a few attack at a time. It never pays the in-order bonus.
#pragma once

#include <cstdint>

#include "engine/core/ObjectReference.h"
#include "game/core/EnemyGroup.h"

class GroupFirstN : public EnemyGroup {
  KIV_DECLARE_CLASS()

 public:
  GroupFirstN();
  ~GroupFirstN() override;

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  bool isFinished() override;

  void construct(int32_t n);
  void addToFirstNGroup(Enemy* member);
  void local_construct(int32_t n);
  void local_addToFirstNGroup(Enemy* member);

  KivBase* getQueue() const { return pQueue.get(); }

  ObjectReference pQueue;
  int32_t maxActive = 0;
};
