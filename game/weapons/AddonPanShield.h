// A frying pan that circles its ship, flipping forward and back once a second, with a hit sphere
// of its own in the players' list: enemy shots meet it before the ship and are absorbed, and a crash
// into an enemy ends it.
//
// Nothing in the game gives a ship one; a pan made, constructed and put into the ship's add-ons
// flies as described.
#pragma once

#include "game/weapons/ShieldOrbit.h"
#include "game/weapons/SpaceshipAddon.h"

class Texture;

class AddonPanShield : public SpaceshipAddon {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float SPHERE_RADIUS = 22.0f;

  AddonPanShield();

  // The orbit, the angle's correction and the crash test, then the flip where it is drawn; no
  // timed state and no ticking children.
  void tick(double time, double dt) override;
  // Its sphere joins the players' list.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onCrashInto(TargetArea* own, TargetArea* other) override;

  void construct(PlayerInfo* newOwner, float newRadius, float newAngularSpeed, float newPhase);
  void sync(float newAngle);
  void local_construct(PlayerInfo* newOwner, float newRadius, float newAngularSpeed, float newPhase);
  void local_sync(float newAngle) { orbit.angle = newAngle; }

  Texture* sprite = nullptr;
  float animPhase = 0.0f;
  ShieldOrbit orbit;
};
