/*
 * Replaces the context's camera with a CameraSequence and scrolls it by changing position and
 * basePosition together; changing one alone would alter the camera's distance from its rest place.
 */
#include "game/frontend/ContextBlender.h"

#include "engine/graphics/CameraSequence.h"

KIV_REGISTER_CLASS(ContextBlender, Context, Plain, &RuntimeClass::make<ContextBlender>);

ContextBlender::ContextBlender() {
  // getCamera casts without a check, so pCamera must remain a CameraSequence from here on.
  delete pCamera;
  pCamera = new CameraSequence();
}

CameraSequence* ContextBlender::getCamera() const {
  return static_cast<CameraSequence*>(pCamera);
}

void ContextBlender::moveCamera(const plat::math::Vec3& offset) {
  CameraSequence* camera = getCamera();
  camera->basePosition = camera->basePosition + offset;
  camera->position = camera->position + offset;
}

void ContextBlender::wrapCameraY(float period) {
  CameraSequence* camera = getCamera();
  if (camera->position.y > period) {
    camera->position.y -= period;
    camera->basePosition.y -= period;
  }
}
