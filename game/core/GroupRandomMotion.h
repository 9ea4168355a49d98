// A group that wanders: whenever its own navigator has nothing to do, the server sends it on a
// Bezier leg to a random point of a rectangle, leaving in the direction it was heading. The
// members keep their own flights in its frame, so the whole formation wanders.
#pragma once

#include "game/core/EnemyGroup.h"

class GroupRandomMotion : public EnemyGroup {
  KIV_DECLARE_CLASS()

 public:
  void tick(double time, double dt) override;

  void construct(float newSpeed, bool speedIsRate, float newHandle, float newMinX, float newMaxX,
                 float newMinY, float newMaxY);
  void local_construct(float newSpeed, bool speedIsRate, float newHandle, float newMinX, float newMaxX,
                       float newMinY, float newMaxY);

  float speed = 0.0f;
  bool bSpeedIsRate = false;
  float handle = 0.0f;
  float minX = 0.0f, maxX = 0.0f;
  float minY = 0.0f, maxY = 0.0f;

 private:
  void startLeg();
};
