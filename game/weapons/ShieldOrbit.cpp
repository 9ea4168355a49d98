/*
 * Holds the orbit arithmetic for a shield. advance moves the angle and place then puts the shield
 * on the circle, so in a tick they belong in that order; syncDue tells the caller when to send the
 * angle.
 */
#include "game/weapons/ShieldOrbit.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/GameObject.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"

void ShieldOrbit::advance(double dt) {
  angle = wrapAngle(angle + angularSpeed * static_cast<float>(dt));
}

void ShieldOrbit::place(GameObject& shield, float turn) const {
  PlayerInfo* player = shield.findOwner();
  GameObject* ship = player != nullptr ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr;
  // Without an owner or a ship the shield stays where it was.
  if (ship == nullptr) return;
  float a = phase + angle;
  // With radius 100 and a at pi/2, the shield stands at the ship's y plus 100.
  plat::math::Vec3 at = ship->position + plat::math::Vec3{std::cos(a), std::sin(a), 0.0f} * radius;
  plat::math::Vec3 facing{0.0f, 0.0f, a + turn};
  shield.set(nullptr, &at, &facing, nullptr);
}

void ShieldOrbit::serialize(Packet& packet) {
  // This order is the wire format, so both ends must share it.
  for (float* value : {&angularSpeed, &angle, &phase, &radius}) packet.doFloat(*value);
}

bool ShieldOrbit::syncDue() {
  NetRole* role = currentNetRole;
  return role != nullptr && role->stepped && role->stepCount % SYNC_STEPS == 0;
}

void ShieldOrbit::onCrash(GameObject& shield) {
  enemysupport::onServer([&shield] { shield.bDead = true; });
}
