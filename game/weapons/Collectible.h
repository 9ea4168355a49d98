// The base of the pickups that killed enemies drop and the game hands out: a game object that
// moves by its velocity and gravity on every machine, that the server collects through the first
// active primary ship sphere it touches (only the ship of the player it is meant for, when it is
// meant for one), and that the server removes once it has fallen below the field. Created on the
// server and replicated. The pickups' looks and their bounces come with the pickups' own issue.
#pragma once

#include "engine/core/ObjectReference.h"
#include "game/core/GameObject.h"

class Collectible : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  // How near a ship sphere's edge the pickup's centre must come.
  static constexpr float REACH = 24.0f;
  // How far below the field a pickup goes before it is removed.
  static constexpr float BELOW_FIELD = 64.0f;

  Collectible();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // The collector is the owner of the sphere's ship; it gets the points, and the server removes
  // the pickup.
  virtual void local_onCollect(TargetArea* area);

  void onCollect(TargetArea* area);
  void setMeantFor(PlayerInfo* player);
  void local_setMeantFor(PlayerInfo* player);

  // The player whose ship collected through the sphere, or null.
  static PlayerInfo* collectorOf(TargetArea* area);
  // Placed, and off in a direction and at a speed of 100 to 300 drawn alike on every machine.
  void jumpOut(const Vec3& at);

  ObjectReference meantFor;
  Vec3 velocity;
  Vec3 gravity;

 private:
  void serverCollect();
};
