// A spin in place at a constant angular speed. It never finishes: the owner turns until its
// commands are cleared or it dies. Its weight stays 0, so its position counts as world coordinates.
#pragma once

#include "game/core/NavCommand.h"

class NavRotate : public NavCommand {
  KIV_DECLARE_CLASS()

 public:
  NavRotate();

  void tick(double time, double frameTime) override;
  void serialize(Packet& packet) override;

  void construct(float newHeading, float newAngularSpeed);
  void local_construct(float newHeading, float newAngularSpeed);

  float angularSpeed = 0.0f;  // radians per second, counter-clockwise
};
