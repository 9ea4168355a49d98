// A shield that circles its ship as an arc of energy bent along its orbit, with a hit sphere of its
// own in the players' list: enemy shots meet it before the ship and are absorbed, and a crash into
// an enemy ends it. The server's world never draws it.
//
// Nothing in the game gives a ship one; a shield made, constructed and put into the ship's add-ons
// flies as described.
#pragma once

#include "game/weapons/ShieldOrbit.h"
#include "game/weapons/SpaceshipAddon.h"

class QuadArc;

class SpinShield : public SpaceshipAddon {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float SPHERE_RADIUS = 32.0f;

  SpinShield();

  // The orbit, the angle's correction and the crash test; no timed state and no ticking children.
  void tick(double time, double dt) override;
  // Its sphere joins the players' list; the arc is bent again along the orbit the wire gave.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onCrashInto(TargetArea* own, TargetArea* other) override;

  void construct(PlayerInfo* newOwner, float newRadius, float newAngularSpeed, float newPhase);
  void sync(float newAngle);
  void local_construct(PlayerInfo* newOwner, float newRadius, float newAngularSpeed, float newPhase);
  void local_sync(float newAngle) { orbit.angle = newAngle; }

  ShieldOrbit orbit;

 private:
  QuadArc* arc() const;
  void bend();
};
