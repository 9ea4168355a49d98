// The end of the last fight: the hero chases the Zelm-Star's core off the left of the screen, the
// screen shakes with its explosion and he shoots out of the blast; an instant replay shows it
// again at half speed; the winning tune starts, the narrator congratulates him, he flies home to
// the Earth and orders a long list of food from the flying burger, fainter and fainter as the
// camera leaves. No wipe at its end: the credits follow at once.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropSpaceBurger;
class PropSpaceship;
class PropZelmCore;

class CutsceneVictory : public ContextCutscene {
 public:
  static constexpr double CORE_IN = 9.0;
  static constexpr double BLASTS = 28.0;
  static constexpr double REPLAY_TEXT = 32.0;
  static constexpr double REPLAY = 34.0;
  static constexpr double WINNING_TUNE = 36.0;
  static constexpr double LAST_BEEP = 98.5;
  static constexpr double FIRST_FADING_BEEP = 99.5;
  static constexpr double FADING_VOLUMES[5] = {0.75, 0.5, 0.25, 0.125, 0.0625};
  static constexpr double END = 123.5;

  CutsceneVictory();
  ~CutsceneVictory() override;

  PropSpaceship* ship;
  PropZelmCore* core;
  PropSpaceBurger* burger;
  Renderable* earth;

 private:
  // Three fans of smoke and sparks from the left edge of the view, behind the ship, each with a
  // boom; the replay's last twice as long and boom an octave lower.
  void blasts(bool replay);
  // The ship's glide that starts at `from`, as a span of the given length whose blend reaches 1
  // after `blend` seconds and then holds.
  CutsceneScript::Span fly(const Vec3& from, const Vec3& to, double length, double blend, int easing);
};
