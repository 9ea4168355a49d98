/*
 * Adds the angular speed times the frame time to the heading on each tick, starting from a heading
 * given at construction, while the position is taken from the navigator.
 */
#include "game/core/NavRotate.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"

KIV_REGISTER_CLASS(NavRotate, NavCommand, Hashed, &RuntimeClass::make<NavRotate>);

KIV_RPC_CLASS(RPC_NavRotate_construct, 3, NavRotate, &NavRotate::local_construct, float, float);
KIV_REGISTER_RPC(RPC_NavRotate_construct);

NavRotate::NavRotate() = default;

void NavRotate::tick(double time, double frameTime) {
  Navigator* navigator = getNavigator();
  if (navigator == nullptr) return;
  // The navigator copies this position back after the tick, so the two keep each other in place
  // while the progress is 0.
  if (alphaDone == 0.0f) position = navigator->position;
  NavCommand::tick(time, frameTime);
  // Wrapped because the sum would otherwise grow for as long as the spin lasts.
  heading = wrapAngle(heading + angularSpeed * static_cast<float>(frameTime));
}

void NavRotate::serialize(Packet& packet) {
  NavCommand::serialize(packet);
  packet.doFloat(angularSpeed);
}

void NavRotate::construct(float newHeading, float newAngularSpeed) {
  RPC_NavRotate_construct(this, newHeading, newAngularSpeed).issue();
}

void NavRotate::local_construct(float newHeading, float newAngularSpeed) {
  heading = newHeading;
  angularSpeed = newAngularSpeed;
}
