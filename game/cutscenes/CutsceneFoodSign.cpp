#include "game/cutscenes/CutsceneFoodSign.h"

#include "engine/audio/SoundChannel.h"
#include "game/cutscenes/CutsceneRegistry.h"

VQ4_REGISTER_CUTSCENE(CutsceneFoodSign);

namespace {

// In from below, off to the right towards the sign and beyond the edge, back heading left, and up.
constexpr CutsceneSignFlight::PathPoint kPath[] = {
    {-0.3f, -1.3f, 0, 200}, {-0.1f, 0.1f, 100, 100},  {1.3f, 0.5f, 200, 0},
    {1.3f, 0.5f, -200, 0},  {0.25f, 0.5f, -100, 100}, {0.0f, 1.5f, 0, 50},
};

}  // namespace

CutsceneFoodSign::CutsceneFoodSign() : CutsceneSignFlight(kPath, "roadSignFood:0") {
  script.at(2.0, [this] { travelTo(0.2f, 1.0f / 3.0f); })
      .at(4.0, [this] { throttle(0.25f); })
      .at(8.0,
          [this] {
            travelTo(0.5f, 0.2f);
            throttle(1.0f);
          })
      .at(11.0, [this] { narrator("Hey! Stop right there!", 3.0, 1); })
      .at(SKID, [this] { skidChannel = playSoundPanned("skid", static_cast<float>(halfW()))->channel; })
      .at(15.0,
          [this] {
            narrator("Come back here!", 3.0, 1);
            travelTo(0.75f, 0.0f);
          })
      .at(19.0, [this] { throttle(0.25f); })
      .at(20.0, [this] { speak("What now?", 3.0, true); })
      .at(24.0, [this] { narrator("Where do you think you're going?", 3.0, 1); })
      .at(28.0, [this] { speak("I'm starving!|Just one quick snack...", 3.0, true); })
      .at(31.0, [this] { narrator("No, no and no!", 3.0, 1); })
      .at(35.0, [this] { narrator("There's no time for that.", 3.0, 1); })
      .at(39.0,
          [this] {
            narrator("Have you forgotten your mission?", 4.0, 2);
            narrator("You're saving the world!", 4.0, 1);
          })
      .at(44.0, [this] { narrator("Defender of the Earth, no less.", 3.0, 1); })
      .at(48.0, [this] { speak("Grumble, grumble...", 2.0, true); })
      .at(50.0, [this] { speak("All right, all right.", 3.0, true); })
      .at(53.0,
          [this] {
            travelTo(1.0f, 0.0f);
            throttle(1.0f);
          })
      .at(58.0, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneFoodSign::~CutsceneFoodSign() = default;
