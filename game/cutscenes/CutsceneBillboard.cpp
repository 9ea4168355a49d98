/*
 * Plays a flight along a fixed path past a billboard, with the talk timed against it. The
 * constructor hands path and skin to the sign-flight base and then lists the script: travel and
 * throttle calls first, the dialogue after them, then the way out and the closing wipe.
 */
#include "game/cutscenes/CutsceneBillboard.h"

#include "game/cutscenes/CutsceneRegistry.h"

VQ4_REGISTER_CUTSCENE(CutsceneBillboard);

namespace {

// In from the left, round the billboard on the right, back under it and up past its left side.
constexpr CutsceneSignFlight::PathPoint kPath[] = {
    {-1.3f, -0.5f, 100, 100}, {0.0f, 0.25f, 200, 0}, {0.85f, 0.0f, 0, -100},
    {0.0f, -0.6f, -200, 0},   {-0.5f, 0.5f, 0, 200}, {-0.5f, 2.0f, 0, 200},
};

}  // namespace

CutsceneBillboard::CutsceneBillboard() : CutsceneSignFlight(kPath, "billboard:0") {
  script.at(2.0, [this] { travelTo(0.55f, 0.2f); })
      .at(6.0, [this] { throttle(0.25f); })
      .at(8.0, [this] { speak("Ah, I remember that one...", 3.0, true); })
      .at(12.0, [this] { speak("Those were the days.", 3.0, true); })
      .at(15.0, [this] { narrator("Done remembering?", 3.0, 1); })
      .at(19.0, [this] { narrator("There's a world to save, you know.", 3.0, 1); })
      .at(22.0, [this] { speak("Yes, yes...", 2.0, true); })
      .at(24.0, [this] { speak("Last time I saved|the whole planet|single-handed!", 4.0, true); })
      .at(28.0, [this] { speak("What a fight that was,|eggs everywhere!", 3.0, true); })
      .at(31.0, [this] { speak("Woo-hoo!", 2.0, true); })
      .at(33.0,
          [this] {
            // Waits for the last bubble, which starts at 31.0 and lasts 2 seconds.
            travelTo(1.0f, 0.0f);
            throttle(1.0f);
          })
      .at(38.0, [this] {
        // Wipe and fade each take about a second, so both are done near 39.0, ahead of the end at
        // 40.0.
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneBillboard::~CutsceneBillboard() = default;
