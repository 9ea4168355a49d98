// What the two scenes of the flight home past a bobbing sign share: the hero's ship follows a fixed
// curved path, facing along it, at a place on it that the script eases forward; the sign bobs in
// the middle of the view (a scene may move it otherwise, and turn the ship off the path's
// direction); the camera stays where it is. The music of the journey map before plays on.
#pragma once

#include <span>
#include <string>

#include "game/core/BezierPath.h"
#include "game/core/InterpolatedValue.h"
#include "game/cutscenes/ContextCutscene.h"

class PropSpaceship;

class CutsceneSignFlight : public ContextCutscene {
 public:
  // A point of the path and its tangent, the point in halves of the field.
  struct PathPoint {
    float x, y, tx, ty;
  };

  CutsceneSignFlight(std::span<const PathPoint> points, const std::string& signSkin);
  ~CutsceneSignFlight() override;

  // The sign and the ship, then the script and the children.
  void tickContents(double time, double dt) override;

  // `travel` eases to the fraction at the speed (0 keeps its speed); the flame to the thrust.
  void travelTo(float fraction, float speed);
  void throttle(float value);

  // Before the ship moves each tick: the sign bobs in the middle of the view.
  virtual void moveSign(double time, double dt);
  // Added to the ship's heading along the path; ticked before the place on the path.
  virtual float turn(double time, double dt);

  BezierPath path;
  Renderable* sign;
  InterpolatedValue travel;  // the ship's place on the path, a fraction of its length
  PropSpaceship* ship;
};
