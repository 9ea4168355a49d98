// The base of the navigation commands: one step of an enemy's movement queue. It yields a position
// and a heading in its navigator's local coordinates, its progress from 0 (not started) to 1
// (finished), and how far that position lies in the group's frame.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class Navigator;

class NavCommand : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  NavCommand();

  // While not started: takes the navigator's weight as the start, and as the end when none is set.
  void tick(double time, double frameTime) override;
  void serialize(Packet& packet) override;

  void setAlphaDone(float value);
  void local_setAlphaDone(float value);

  // The navigator whose queue holds the command; null anywhere else (a finished command, or one
  // that the wire put elsewhere), where it does nothing.
  Navigator* getNavigator() const;

  // Progress and weights outside [0, 1] come from no honest server.
  static bool inUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

  plat::math::Vec3 position;
  float heading = 0.0f;
  float alphaDone = 0.0f;
  float parentWeight = 0.0f;
  float parentWeightStart = 0.0f;
  float parentWeightEnd = -1.0f;  // below 0: keep the navigator's weight

 protected:
  // Untextured, coloured by vertex, with the identity world transform.
  static void drawDebug(const plat::math::Vec3* points, const uint32_t* colours, int32_t n,
                        int32_t primitive);
};
