#include "game/frontend/ContextBackground.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RpcCall.h"
#include "engine/graphics/CameraSequence.h"

using plat::math::Vec3;

KIV_REGISTER_CLASS(ContextBackground, Context, Hashed, &RuntimeClass::make<ContextBackground>);

KIV_RPC_CLASS(RPC_ContextBackground_setVelocity, 2, ContextBackground, &ContextBackground::local_setVelocity,
              AsVector2, bool);
KIV_REGISTER_RPC(RPC_ContextBackground_setVelocity);

ContextBackground::ContextBackground() {
  delete pCamera;
  pCamera = new CameraSequence();
}

CameraSequence* ContextBackground::getCamera() const {
  return static_cast<CameraSequence*>(pCamera);
}

void ContextBackground::setVelocity(const Vec3& newVelocity, bool fade) {
  RPC_ContextBackground_setVelocity(this, AsVector2{newVelocity}, fade).issue();
}

void ContextBackground::local_setVelocity(const Vec3& newVelocity, bool fade) {
  targetVelocity = newVelocity;
  bFade = fade;
  if (!fade) velocity = newVelocity;
}

void ContextBackground::tickContents(double t, double dt) {
  if (bFade) {
    float k = std::min(1.0f, FADE_RATE * static_cast<float>(dt));
    velocity = velocity + (targetVelocity - velocity) * k;
  }
  scrollingSpeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
  scroll = scroll + velocity * static_cast<float>(dt);
  Context::tickContents(t, dt);
}
