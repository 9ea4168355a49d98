/*
 * Each tick folds the queued moves in order: the first starts from basePosition, each later one
 * from the result so far, blended by its own progress. The outcome becomes the position, the
 * target follows it in x and y, and a running shake sets the roll.
 */
#include "engine/graphics/CameraSequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraMove.h"
#include "engine/graphics/KivGraphics.h"

using plat::math::Vec3;

CameraSequence::CameraSequence() {
  basePosition = position;
}

CameraSequence::~CameraSequence() = default;

void CameraSequence::setPosition(float x, float y, float z) {
  basePosition = position = {x, y, z};
  target.x = x;
  target.y = y;
  deleteChildren();
}

void CameraSequence::shake(double amplitude, double duration) {
  shakeAmplitude = amplitude;
  shakeDuration = duration;
  shakeTime = 0.0;
}

void CameraSequence::tick(double time, double dt) {
  Vec3 current = basePosition;
  CameraMove* previous = nullptr;
  for (KivBase* child = firstChild(); child != nullptr;) {
    KivBase* next = child->nextSibling();
    auto* move = static_cast<CameraMove*>(child);
    move->tick(time, dt);
    current = interpolateVector(current, move->position, move->progress, move->curve);
    // A finished move yields its destination whatever it starts from: the one before it is spent.
    if (previous != nullptr && move->progress >= 1.0f) {
      // When B finishes after A, A is freed; B stays in the chain, because basePosition still
      // holds the old start.
      BasicLink::remove(previous);
      delete previous;
    }
    previous = move;
    child = next;
  }
  position = current;
  target.x = current.x;
  target.y = current.y;

  if (shakeTime < shakeDuration) {
    shakeTime = std::clamp(shakeTime + dt, 0.0, shakeDuration);
    // The swing starts near duration times amplitude and shrinks with the time left; the clamp
    // above makes the last factor exactly 0, which leaves the roll level.
    roll = static_cast<float>(std::cos(32.0 * shakeTime) * (shakeDuration - shakeTime) * shakeAmplitude);
  }
  const Vec3& a = kiv->pKivGraphics->texelAlignment;
  // Unlike the base camera, fractions are kept here, so a slow move does not step by whole pixels.
  eye = {position.x + a.x, position.y + a.y, position.z};
  lookAt = {current.x + a.x, current.y + a.y, target.z};
}
