// A camera moved by a chain of timed moves (its children) with eased interpolation, and a roll
// shake that decays to nothing. Moves attached together nest; moves attached one after another
// play in turn; the last finished move holds the camera until setPosition.
#pragma once

#include "engine/graphics/Camera.h"

class CameraSequence : public Camera {
 public:
  CameraSequence();
  ~CameraSequence() override;

  void tick(double time, double dt) override;
  // Deletes every queued move.
  void setPosition(float x, float y, float z);
  void shake(double amplitude, double duration);

  plat::math::Vec3 basePosition;
  double shakeDuration = 0.0;
  double shakeTime = 0.0;
  double shakeAmplitude = 0.0;
};
