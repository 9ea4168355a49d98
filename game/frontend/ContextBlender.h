// The play field of a running game: a context whose camera can shake. The game controller puts the
// eight layers of the field under it.
#pragma once

#include "engine/screen/Context.h"

class CameraSequence;

class ContextBlender : public Context {
  KIV_DECLARE_CLASS()

 public:
  ContextBlender();

  CameraSequence* getCamera() const;
};
