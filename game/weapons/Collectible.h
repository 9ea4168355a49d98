// The base of the pickups that killed enemies drop and the game hands out: a game object that the
// server tests every tick against the ships' primary spheres, collected by the first it touches
// (only the ship of the player it is meant for, when it is meant for one). Created on the server
// and replicated; every machine flies it by the same rules, and the server corrects the bounces.
// Its construct and bounce calls carry their places and speeds as the clients receive them, so
// that the server's own copy flies as theirs do.
#pragma once

#include "engine/core/ObjectReference.h"
#include "game/core/GameObject.h"

class Texture;

class Collectible : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  // Where coins and food bounce back up, below the centre of the field.
  static constexpr float FLOOR = -250.0f;
  // A floor bounce that leaves a drop rising slower than this ends it.
  static constexpr float REST_SPEED = 50.0f;

  Collectible();

  // The server's collection test; the kinds fly themselves after it.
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

  ObjectReference meantFor;
  Vec3 velocity;
  Vec3 gravity;

 protected:
  // Placed, and off in a direction and at a speed of 100 to 300 drawn alike on every machine.
  void jumpOut(const Vec3& at);
  // Placed, and falling straight down at 50 to 100 drawn alike on every machine.
  void dropFrom(const Vec3& at);
  // One step of the flight under gravity, on every machine.
  void fall(double dt);
  // On the server: turned back at the side edges and up at the floor, losing half its speed
  // there; marked dead when it comes to rest. True when the clients must hear of the bounce.
  bool bounceOffEdges();
  // One step of the straight fall, on every machine; the server removes it once it has fallen out
  // through the bottom edge.
  void sink(double dt);
  // The animation's phase moved on (one turn a second) and the frame of the texture it shows.
  static int nextFrame(float& phase, double dt, const Texture* frames);

 private:
  void collectOnServer();
};
