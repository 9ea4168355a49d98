/*
 * Keeps a wanted position and target, derives the eye and look-at points from them in tick, and
 * gives the device a left-handed view matrix in render. A changed position therefore shows only
 * after the next tick.
 */
#include "engine/graphics/Camera.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"

KIV_REGISTER_CLASS(Camera, KivBase, Plain, &RuntimeClass::make<Camera>);

using plat::math::Vec3;

Camera::Camera() {
  position = {0, 0, -static_cast<float>(kiv->pKivGraphics->fovWidth) / 2};
  // Fills eye and lookAt at once, so that they are usable before the first regular tick.
  tick(0.0, 0.0);
}

Camera::~Camera() = default;

void Camera::tick(double, double) {
  // Whole logical pixels plus the device's offset put texels on pixel centres.
  const Vec3& a = kiv->pKivGraphics->texelAlignment;
  eye = {std::trunc(position.x) + a.x, std::trunc(position.y) + a.y, position.z};
  lookAt = {std::trunc(target.x) + a.x, std::trunc(target.y) + a.y, target.z};
}

void Camera::render() {
  plat::math::Mat4 view = plat::math::lookAtLH(eye, lookAt, Vec3{std::sin(roll), std::cos(roll), 0.0f});
  kiv->pKivGraphics->dxDevice->setTransform(plat::gfx::TransformType::View, view);
}

void Camera::afterTick(double, double) {}

VisibleRect Camera::getVisibleRect(float z) const {
  float d = z - position.z;
  float a = kiv->pKivGraphics->aspect;
  // Half the visible width equals the depth: from z = -320, the plane z = 0 shows 640 units
  // across.
  return {target.x - d, target.y + d * a, target.x + d, target.y - d * a};
}

Vec3 Camera::screen2world(float x, float y, float z) const {
  VisibleRect r = getVisibleRect(lookAt.z);
  float s = (z - eye.z) / (static_cast<float>(kiv->pKivGraphics->fovWidth) / 2);
  return {r.left + x * s, r.bottom + y * s, z};
}
