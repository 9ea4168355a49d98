#include "game/cutscenes/CutsceneGalaxyZoom.h"

#include "engine/audio/SoundChannel.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/weapons/SpeechBubble.h"

VQ4_REGISTER_CUTSCENE(CutsceneGalaxyZoom);

CutsceneGalaxyZoom::CutsceneGalaxyZoom() {
  music = findMusic("musicTheme");
  script.at(5.5, [this] { narrator("This is our galaxy. Big, isn't it?", 3.0, 1); })
      .at(10.5, [this] { narrator("And this is the Solar System: home.", 3.0, 1); })
      .at(11.5,
          [this] {
            const Vec3 home = path.evaluateFraction(1.0f);
            pointer = addToLayer(new SpeechBubble(1));
            pointer->setPosition(home.x - POINTER_OFFSET, home.y, home.z);
            pointer->setText("Here!", 6.0);
            popChannel = playSound("pop")->channel;
          })
      .at(16.5, [] { closeScreen(); });
  finishAt(18.5);
}

CutsceneGalaxyZoom::~CutsceneGalaxyZoom() = default;
