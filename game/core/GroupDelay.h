// A group that holds its members back, dormant, and lets them in one at a time after random
// delays: the wave group of every wave, so enemies trickle in. The server decides the releases.
#pragma once

#include "engine/core/ObjectReference.h"
#include "game/core/EnemyGroup.h"

class GroupDelay : public EnemyGroup {
  KIV_DECLARE_CLASS()

 public:
  GroupDelay();
  ~GroupDelay() override;

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // Neither members nor held-back members left.
  bool isFinished() override;

  void construct(double firstDelay, double newMinDelay, double newMaxDelay);
  void addToDelayGroup(Enemy* member);
  void local_construct(double firstDelay, double newMinDelay, double newMaxDelay);
  void local_addToDelayGroup(Enemy* member);

  KivBase* getQueue() const { return pQueue.get(); }

  // Its children are the members still held back, in the order they came. Weak, like every
  // holder the wire may name.
  ObjectReference pQueue;
  double countdown = 0.0;
  double minDelay = 0.0;
  double maxDelay = 0.0;
};
