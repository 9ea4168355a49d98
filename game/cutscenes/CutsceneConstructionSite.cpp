#include "game/cutscenes/CutsceneConstructionSite.h"

#include <cmath>

#include "game/cutscenes/PropZelmStar.h"
#include "game/weapons/Starfield.h"

CutsceneConstructionSite::CutsceneConstructionSite(int stage) {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  addToLayer(new Starfield(false));
  star = addToLayer(new PropZelmStar(stage));
  star->setPosition(4.0f * hw, 0.0f, 0.0f);
  star->partOffset.setTarget({-30.0f, 55.0f, 0.0f});  // slides into place as soon as the scene plays
  sign = addSprite("underConstruction:0", 0.0f, 0.0f, 0.0f);
  sign->setScale(-1.0f, 1.0f, 1.0f);
  moveCamera(4.0f * hw, 0.0f, 0.0f, 20.0, 2);

  script
      .everyTick([this, hw, hh](double t, double) {
        sign->setPosition(3.6f * hw, -0.6f * hh + 4.0f * static_cast<float>(std::cos(t)), 0.0f);
      })
      .at(2.0, [this] { narrator("Meanwhile...", 3.0, 1); })
      .at(6.0, [this] { narrator("...back in the Solar System.", 3.0, 1); });
}

CutsceneConstructionSite::~CutsceneConstructionSite() = default;
