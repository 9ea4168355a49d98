// The hero rests over the Earth after the last war while the camera pans along; two eggs of the
// beaten vorplets fly at the viewer and one splats on the glass; he sets off for a flying burger
// and is sent to look behind the sun instead, and speeds off to the left.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropSpaceBurger;
class PropSpaceship;

class CutsceneIntro : public ContextCutscene {
 public:
  static constexpr double EGGS = 15.1;
  static constexpr double SPLAT = 20.1;
  static constexpr double TURN = 91.0;
  static constexpr double DASH = 92.0;

  CutsceneIntro();
  ~CutsceneIntro() override;

  // Where the ship rests at the start of its glide and where the glide ends.
  Vec3 restPoint() const;
  Vec3 gazePoint() const;

  PropSpaceship* ship;
  Renderable* earth;
  PropSpaceBurger* burger;
  Renderable* egg1 = nullptr;  // from 15.1 s to 20.1 s
  Renderable* egg2 = nullptr;
};
