// A context whose camera plays queued, eased camera moves and a roll shake: the play field of a
// running game (so explosions can shake it), the story scenes and the star backgrounds.
#pragma once

#include "engine/screen/Context.h"
#include "platform/Math.h"

class CameraSequence;

class ContextBlender : public Context {
  KIV_DECLARE_CLASS()

 public:
  ContextBlender();

  CameraSequence* getCamera() const;
  // Moves the camera's rest position (and where it stands now) by the offset: a scroll that the
  // camera's own moves and shake play on top of.
  void moveCamera(const plat::math::Vec3& offset);
  // A camera whose y is above the period is brought back by it, rest position and all.
  void wrapCameraY(float period);
};
