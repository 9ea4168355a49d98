#include "game/cutscenes/CutsceneGrandOpening.h"

#include <cmath>

#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropZelmStar.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneGrandOpening);

CutsceneGrandOpening::CutsceneGrandOpening() {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  music = findMusic("musicZelm");
  addToLayer(new Starfield(false));
  star = addToLayer(new PropZelmStar(3));
  star->setPosition(-2.0f * hw, 0.0f, 0.0f);
  star->partOffset.setTarget({-30.0f, 55.0f, 0.0f});
  sign = addSprite("grandOpening:0", 0.0f, 0.0f, 0.0f);
  moveCamera(-2.0f * hw, 0.0f, 0.0f, 10.0, 2);

  script
      .everyTick([this, hw, hh](double t, double) {
        sign->setPosition(-2.4f * hw, -0.6f * hh + 4.0f * static_cast<float>(std::cos(t)), 0.0f);
      })
      .at(10.0, [this] { narrator("Oh no!", 3.0, 1); })
      .at(14.0, [this] { narrator("The Zelm-Star\x99 is finished!", 3.0, 1); })
      .at(18.0,
          [this] {
            narrator("And it will be fully operational", 4.0, 2);
            narrator("within a matter of hours!", 4.0, 1);
          })
      .at(23.0, [this] { narrator("There's barely enough time!", 3.0, 1); })
      .at(27.0, [this] { narrator("Full thrust ahead!", 3.0, 1); })
      .at(31.0, [this] { narrator("Blaze through every planet in your way!", 3.0, 1); })
      .at(35.0, [this] { narrator("Get home at once!", 3.0, 1); })
      .at(40.0, [this] { narrator("Or we're all cooked. Literally.", 3.0, 1); })
      .at(45.0, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneGrandOpening::~CutsceneGrandOpening() = default;
