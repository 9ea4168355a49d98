#include "game/cutscenes/CutsceneConfusingSign.h"

#include "game/cutscenes/CutsceneRegistry.h"

VQ4_REGISTER_CUTSCENE(CutsceneConfusingSign);

namespace {

// In from the bottom left, loops round the sign to either side, and out through the top.
constexpr CutsceneSignFlight::PathPoint kPath[] = {
    {-1.3f, -0.5f, 100, 100},  {1.3f, 1.0f, 100, 100},    {1.3f, 0.5f, -200, 0},
    {-1.3f, 0.0f, -200, 0},    {-1.3f, 0.5f, 300, 0},     {-1.3f, 0.25f, -300, 0},
    {1.3f, -0.75f, -100, 100}, {0.5f, -0.25f, -100, 100}, {0.0f, 1.3f, 0, 200},
};

}  // namespace

CutsceneConfusingSign::CutsceneConfusingSign() : CutsceneSignFlight(kPath, "confusingSign:0") {
  script.at(2.0, [this] { travelTo(0.25f, 0.2f); })
      .at(8.0, [this] { travelTo(0.5f, 0.2f); })
      .at(14.0, [this] { travelTo(0.57f, 1.0f / 3.0f); })
      .at(16.0, [this] { throttle(0.25f); })
      .at(19.0,
          [this] {
            throttle(1.0f);
            travelTo(0.65f, 1.0f / 3.0f);
          })
      .at(JUMP,
          [this] {
            travel.setValue(0.85f);
            travelTo(0.9f, 1.0f / 3.0f);
          })
      .at(24.0, [this] { throttle(0.25f); })
      .at(25.0, [this] { narrator("Don't tell me you're lost again?", 3.0, 1); })
      .at(28.0, [this] { speak("Lost? Me?|Of course not!", 3.0, true); })
      .at(31.0,
          [this] { speak("Well...|maybe a little.|I've no idea where I am|or where I'm going.", 6.0, true); })
      .at(37.0, [this] { narrator("Come on, you can find your way!", 3.0, 1); })
      .at(41.0, [this] { narrator("You're the hero of this story!", 3.0, 1); })
      .at(45.0, [this] { narrator("We all believe in you!", 3.0, 1); })
      .at(48.0,
          [this] {
            throttle(1.0f);
            travelTo(1.0f, 1.0f / 3.0f);
          })
      .at(52.0, [this] { narrator("Er... yes. Mostly.", 4.0, 2); })
      .at(53.0, [this] { narrator("We're doomed.", 3.0, 1); })
      .at(58.0, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneConfusingSign::~CutsceneConfusingSign() = default;
