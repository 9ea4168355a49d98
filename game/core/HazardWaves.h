// The waves that are not formations of creatures: guided rockets, egg-drone minefields, balloons,
// saucers and egg ships, and the timed fields of asteroids, comets and presents. Each returns its
// delay group, which the caller puts into the wave group.
#pragma once

#include "game/core/WaveBuilder.h"

class HazardWaves : public WaveBuilder {
 public:
  using WaveBuilder::WaveBuilder;

  GroupDelay* createMissileStrikeAbove(int count, float delay, float speed);
  GroupDelay* createMissileStrikeSides(int count, float delay, float speed);
  GroupDelay* createMinefield(int count, float minDelay, float maxDelay, float speed, float minStart,
                              float maxStart, float interval);
  GroupDelay* createMinefieldPairs(int count, float minDelay, float maxDelay, float speed, float minStart,
                                   float maxStart, float interval);
  GroupDelay* createBalloons(int count, float delay, float minSpeed, float maxSpeed, int minStage,
                             int maxStage);
  GroupDelay* createSaucers(int count, float minDelay, float maxDelay, float minSpeed, float maxSpeed);
  GroupDelay* createEggshipsFromBehind(int count, float minDelay, float maxDelay, float minSpeed,
                                       float maxSpeed);
  GroupDelay* createEggshipFlyBy(int count, float delay, float speed, bool crossing);
  // Spread evenly over the duration; count must be above 0.
  GroupDelay* createAsteroidField(bool lava, int count, float direction, float minSpeed, float maxSpeed,
                                  double duration);
  GroupDelay* createCometField(int count, float direction, float speed, float minScale, float maxScale,
                               double duration);
  GroupDelay* createPresentField(int count, float direction, float minSpeed, float maxSpeed, double duration);

 private:
  void minefieldWarning();
  // A point on the line through the centre across the flight, moved back against the flight to
  // the edge of the field with a margin of 50 when it lies inside.
  Vec3 fieldEntry(float direction);
  GroupDelay* fieldGroup(int count, double duration);
};
