// The scrolling star background of a running game, built by the game controller on every machine
// and scrolled on the clients. Its velocity glides to a new one when asked to fade, else jumps;
// the ships' exhausts follow its scrolling speed. The stars themselves come with the backgrounds'
// own issue.
#pragma once

#include "engine/screen/Context.h"
#include "platform/Math.h"

class CameraSequence;

class ContextBackground : public Context {
  KIV_DECLARE_CLASS()

 public:
  ContextBackground();

  // How fast a fading velocity closes on its target, as a share of the gap a second.
  static constexpr float FADE_RATE = 0.5f;

  void tickContents(double time, double dt) override;
  // It shakes with the play field.
  CameraSequence* getCamera() const;

  // Clients only.
  void setVelocity(const plat::math::Vec3& newVelocity, bool fade);
  void local_setVelocity(const plat::math::Vec3& newVelocity, bool fade);

  plat::math::Vec3 velocity;
  plat::math::Vec3 targetVelocity;
  bool bFade = false;
  // The length of the velocity: what the exhausts read.
  float scrollingSpeed = 0.0f;
  plat::math::Vec3 scroll;
};
