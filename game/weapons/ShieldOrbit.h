// What the two orbiting shields share: the circle they fly around their ship (its radius, the
// angular speed, the phase and the angle reached so far), the order in which it travels, and the
// crash that ends them. Every machine advances the angle on its own; the server's word corrects
// it every 100 network steps.
#pragma once

#include <cstdint>

#include "platform/Math.h"

class GameObject;
class Packet;

struct ShieldOrbit {
  static constexpr int32_t SYNC_STEPS = 100;

  // One whole remainder instead of a turn at a time: an angle stays in [0, 2 pi) for any speed.
  void advance(double dt);
  // The shield at its place around its owner's ship, turned by `turn` from the way out.
  void place(GameObject& shield, float turn) const;
  // The angular speed, the angle, the phase, the radius.
  void serialize(Packet& packet);

  // On the server: the network step of this frame is one on which the angle is sent.
  static bool syncDue();
  // The shield's answer to a crash with an enemy: the server removes it; the enemy is unharmed.
  static void onCrash(GameObject& shield);

  float radius = 0.0f;
  float angularSpeed = 0.0f;
  float phase = 0.0f;
  float angle = 0.0f;
};
