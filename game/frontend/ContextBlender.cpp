#include "game/frontend/ContextBlender.h"

#include "engine/graphics/CameraSequence.h"

KIV_REGISTER_CLASS(ContextBlender, Context, Hashed, &RuntimeClass::make<ContextBlender>);

ContextBlender::ContextBlender() {
  delete pCamera;
  pCamera = new CameraSequence();
}

CameraSequence* ContextBlender::getCamera() const {
  return static_cast<CameraSequence*>(pCamera);
}
