#include "game/cutscenes/CutsceneConstructionWarning.h"

#include "game/cutscenes/CutsceneRegistry.h"

VQ4_REGISTER_CUTSCENE(CutsceneConstructionWarning);

CutsceneConstructionWarning::CutsceneConstructionWarning() : CutsceneConstructionSite(STAGE) {
  script.at(20.0, [this] { narrator("Oh dear!", 3.0, 1); })
      .at(24.0, [this] { narrator("The Zelm-Star\x99 is nearly finished!", 3.0, 1); })
      .at(28.0,
          [this] {
            narrator("Once it works,", 4.0, 2);
            narrator("the Earth is lost!", 4.0, 1);
          })
      .at(33.0,
          [this] {
            narrator("You are our only hope", 4.0, 2);
            narrator("against the rule of the vorplets.", 4.0, 1);
          })
      .at(38.0, [this] { narrator("Hurry home!", 3.0, 1); })
      .at(43.0, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneConstructionWarning::~CutsceneConstructionWarning() = default;
