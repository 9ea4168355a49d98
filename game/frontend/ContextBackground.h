// The scrolling star background of a running game, built by the game controller on every machine.
// The server decides the scroll velocity and whether the hyperspace stars show; each client glides
// its camera's velocity to the new one over 4 s and fades the hyperspace stars in or out at a
// quarter a second. The server's background never moves.
#pragma once

#include "game/core/InterpolatedValue.h"
#include "game/core/InterpolatedVector.h"
#include "game/frontend/ContextBlender.h"
#include "platform/Math.h"

class Starfield;

class ContextBackground : public ContextBlender {
  KIV_DECLARE_CLASS()

 public:
  // The star texture repeats every this many units, so the camera's wrap is never seen.
  static constexpr float WRAP = 762.0f;
  // The scroll speed of the warp between star systems, the fastest the game sets.
  static constexpr float WARP_SPEED = 3000.0f;

  // The plain stars; on a client at detail 1 or more also the hyperspace stars, invisible.
  ContextBackground();
  ~ContextBackground() override;

  void tickContents(double time, double dt) override;
  // While the hosting server's own world is shown, only the outline of what the camera sees.
  void renderContents() override;

  // How fast the stars scroll now, as a share of the warp's speed: 0 standing still, 1 at warp
  // speed (and above). Only a client's background moves.
  float scrollingSpeed() const;

  // Runs on the clients.
  void setVelocity(const plat::math::Vec3& newVelocity, bool hyperspace);
  void local_setVelocity(const plat::math::Vec3& newVelocity, bool hyperspace);

  InterpolatedValue hyperspaceFade{0, 0.25f, true, false};
  Starfield* pHyperspace = nullptr;
  InterpolatedVector velocity{0, 0.25f, true};
};
