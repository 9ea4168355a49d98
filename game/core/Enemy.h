// The base of everything the players shoot at: health and the damage rule that turns a hit into
// lost health, the attack timer with its bursts, the navigator that moves it, the objects it
// carries and the drop table for when it carries nothing, and the wave's counts of enemies,
// health and damage. Motion and health are computed alike on every machine; the server decides
// attacks, drops and deaths and sends them as calls.
//
// The kinds call local_construct first in their own construct bodies, then set their spheres,
// health, drops, attack timing and points; their ticks tick the navigator and stand where it
// says.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/ObjectReference.h"
#include "game/core/GameObject.h"

class Navigator;

class Enemy : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int DROP_KINDS = 11;
  enum DropKind {
    DROP_POWERUP,
    DROP_GIFT,
    DROP_FOOD_LARGE,
    DROP_NOTHING,
    DROP_GOLD,
    DROP_COIN,
    DROP_FOOD_8,
    DROP_FOOD_7,
    DROP_FOOD_6,
    DROP_FOOD_SMALL,
    DROP_FOOD_0
  };

  Enemy();
  ~Enemy() override;

  void tick(double time, double dt) override;
  void render() override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  int takeDamage(GameObject* attacker, int amount, uint32_t damageKinds, const Vec3& position,
                 TargetArea* area) override;

  virtual void local_onDamageTaken(const Vec3& position, bool fatal) {
    (void)position;
    (void)fatal;
  }
  virtual void local_onDeath(GameObject* killer);
  virtual void local_attack(const Vec3& target, int32_t attackNumber) {
    (void)target;
    (void)attackNumber;
  }
  // On the server: what it carries goes into the pickup layer, or, when it carries nothing, what
  // the drop table rolls.
  virtual void dropCarried();

  // The damage a hit does before the health is touched: the sphere's scale, the masks, the
  // difficulty and the number of players, truncated toward zero.
  int damageFor(int amount, uint32_t damageKinds, float areaScale) const;
  // base, plus step for every star system after the first.
  static int levelScaled(int base, int step);
  void setDrop(int kind, float probability, int count);

  void construct();
  void setHealth(int32_t value);
  void addCarried(KivBase* object);
  void attack(const Vec3& target, int32_t attackNumber);
  void onDamageTaken(const Vec3& position, bool fatal);
  void onDeath(GameObject* killer);

  void local_construct();
  void local_setHealth(int32_t value);
  void local_addCarried(KivBase* object);

  // Never null: an enemy that the wire made without its navigator, or whose navigator the wire
  // deleted (no honest server does either), stands on one of its own that nothing else knows.
  Navigator* getNavigator() const;
  KivBase* getCarried() const { return carried.get(); }

  // Weak: the wire deletes what it deletes; the enemy deletes both when it goes.
  ObjectReference navigator;
  bool bCountsAsEnemy = true;
  int32_t health = 0;
  double attackMinPause = 0.0;
  double attackMaxPause = 0.0;
  double firstAttackDelay = 0.0;
  int32_t burstLength = 1;
  double burstGap = 0.0;
  float dropProbability[DROP_KINDS] = {};
  int32_t dropCount[DROP_KINDS] = {};
  double nextAttackTime = 0.0;
  int32_t burstCount = 0;
  ObjectReference carried;

 protected:
  // On the server, from the run-time library's generator.
  void generateDrops();

 private:
  void createDrop(int kind);
  void serverTick(double time);
  double randomPause() const;

  mutable std::unique_ptr<Navigator> standIn;
};
