// An enemy that moves a formation: its members are its children, their navigators fly in its
// frame, and it moves by its own navigator. It does not count in the wave's enemies, ends when it
// has no member left, and pays every player the in-order bonus when more than three members were
// shot down in the order in which they joined.
#pragma once

#include <cstdint>

#include "engine/core/ObjectReference.h"
#include "game/core/Enemy.h"

class EnemyGroup : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int32_t IN_ORDER_BONUS = 1;

  EnemyGroup();
  ~EnemyGroup() override;

  void tick(double time, double dt) override;
  void local_setDormant(bool dormant) override;

  virtual bool isFinished() { return firstChild() == nullptr; }
  // On the server, from a member's death.
  virtual void onMemberKilled(Enemy* member);
  virtual void local_addToGroup(Enemy* enemy);

  void construct();
  void addToGroup(Enemy* enemy);
  void local_construct();

  bool bFinishWhenEmpty = true;
  bool bInOrderBonus = true;
  int32_t kills = 0;
  bool bInOrder = true;

 protected:
  // The group's own navigator moves it; on the server it ends when done, with the bonus when due.
  void groupTick(double time, double dt);

  // The holder of held-back members of the timed groups: made and registered alike on every
  // machine, linked nowhere, deleted with the group.
  static KivBase* makeQueue(ObjectReference& queue);
  static void deleteQueue(ObjectReference& queue);
  static void serializeQueue(Packet& packet, ObjectReference& queue);
  // Held back, dormant, at the end of the queue.
  static void holdBack(KivBase* queue, Enemy* member);
  // On the server: the queue's first member, awake, joins the group; false when none is left.
  bool releaseFirst(KivBase* queue);
  // Neither members nor held-back members left.
  bool emptyWith(const KivBase* queue) const;
};
