/*
 * Drives a ship along a fixed curve while a sign bobs. Each tick moves the sign, asks turn() for
 * an extra angle, eases the place on the path and sets the ship from it; subclasses can override
 * moveSign() and turn(), and steer through travelTo() and throttle().
 */
#include "game/cutscenes/CutsceneSignFlight.h"

#include <cmath>

#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/Starfield.h"

CutsceneSignFlight::CutsceneSignFlight(std::span<const PathPoint> points, const std::string& signSkin)
    : travel(5, 1.0f, true, false) {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  // Only the points scale with the field; the tangents are plain units.
  for (const PathPoint& p : points) path.addPoint({p.x * hw, p.y * hh, 0.0f}, {p.tx, p.ty, 0.0f});
  addToLayer(new Starfield(false));
  ship = addToLayer(new PropSpaceship());
  actor = ship;
  sign = addSprite(signSkin, 0.0f, 0.0f, 0.0f);
}

CutsceneSignFlight::~CutsceneSignFlight() = default;

void CutsceneSignFlight::tickContents(double t, double step) {
  moveSign(t, step);
  const float off = turn(t, step);
  travel.tick(t, step);
  float heading = 0.0f;
  const Vec3 at = path.evaluateFraction(travel.value, &heading);
  ship->setPosition(at.x, at.y, at.z);
  ship->heading = heading + off;
  // Runs last, so a travelTo() called by the script moves the ship from the next tick on.
  ContextCutscene::tickContents(t, step);
}

void CutsceneSignFlight::moveSign(double t, double) {
  sign->setPosition(0.0f, 4.0f * static_cast<float>(std::cos(t)), 0.0f);
}

float CutsceneSignFlight::turn(double, double) {
  return 0.0f;
}

void CutsceneSignFlight::travelTo(float fraction, float speed) {
  travel.setTarget(fraction, speed);
}

void CutsceneSignFlight::throttle(float value) {
  ship->thrust.setTarget(value, 0.0f);
}
