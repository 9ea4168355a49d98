// The base of the commands that advance their progress over time: at a rate in progress per second,
// given directly or worked out at the start from a speed along the command's course.
#pragma once

#include "game/core/NavCommand.h"

class NavCommandGoto : public NavCommand {
  KIV_DECLARE_CLASS()

 public:
  NavCommandGoto();

  // Advances the progress by the rate and moves the weight from its start to its end with it.
  void tick(double time, double frameTime) override;
  void serialize(Packet& packet) override;

  void construct(float newSpeed, bool speedIsRate);
  void local_construct(float newSpeed, bool speedIsRate);

  // The rate of a speed along a course; a course of length 0 (or less) is run at once.
  static float rateOver(float speed, float courseLength);

  bool bSpeedIsRate = false;
  float speed = 0.0f;
  float rate = 0.0f;
};
