#include "game/cutscenes/CutsceneConstructionNews.h"

#include "game/cutscenes/CutsceneRegistry.h"

VQ4_REGISTER_CUTSCENE(CutsceneConstructionNews);

CutsceneConstructionNews::CutsceneConstructionNews() : CutsceneConstructionSite(STAGE) {
  script
      .at(20.0,
          [this] {
            narrator("The vorplets", 4.0, 2);
            narrator("have been busy.", 4.0, 1);
          })
      .at(25.0,
          [this] {
            narrator("The building goes on,", 4.0, 2);
            narrator("fast and cheap.", 4.0, 1);
          })
      .at(30.0, [this] { narrator("The Earth is doomed!", 3.0, 1); })
      .at(34.0, [this] { narrator("Hurry up!", 3.0, 1); })
      .at(39.0, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneConstructionNews::~CutsceneConstructionNews() = default;
