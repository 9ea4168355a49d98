/*
 * The sign-flight base class supplies the path and the sign, here an asteroid, while the script
 * sets the hero's travel, throttle and wobble at fixed times. moveSign() and turn() are the two
 * overrides that change the flight: one rolls the asteroid, the other feeds the wobble in as an
 * angle.
 */
#include "game/cutscenes/CutsceneWakeUp.h"

#include "engine/audio/SoundChannel.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/Renderable.h"
#include "game/cutscenes/CutsceneRegistry.h"

VQ4_REGISTER_CUTSCENE(CutsceneWakeUp);

namespace {

// Up from below to a doze, a drift back onto the asteroid, and a swerve off the top right.
constexpr CutsceneSignFlight::PathPoint kPath[] = {
    {-0.75f, -1.3f, 0, 200},
    {0.25f, 0.0f, 300, 300},
    {-0.1f, 0.0f, 400, 0},
    {1.0f, 1.3f, 200, 200},
};

}  // namespace

CutsceneWakeUp::CutsceneWakeUp() : CutsceneSignFlight(kPath, "asteroid:40"), wobble(5, 1.0f, true, false) {
  const auto hw = static_cast<float>(halfW());
  // A second name for the base class's sign, not another object.
  asteroid = sign;
  // The -0.1 repeats the x of the third point in kPath, so the two have to be changed together.
  asteroid->setPosition(-0.1f * hw, 0.0f, 0.0f);
  asteroid->setScaleXY(1.5f);

  script.at(2.0, [this] { travelTo(0.3f, 0.5f); })
      .at(FIRST_SKID,
          [this, hw] {
            skidChannels[0] = playSoundPanned("skid", hw)->channel;
            throttle(0.25f);
          })
      .at(5.0, [this] { wobble.setTarget(kPi / 4.0f, 4.0f); })
      .at(5.5, [this] { wobble.setTarget(-kPi / 4.0f, 2.0f); })
      .at(6.5, [this] { wobble.setTarget(0.0f, 4.0f); })
      .at(7.5,
          [this] {
            playSound("loseClothing");
            throttle(1.0f);
            travelTo(0.65f, 1.0f);
          })
      .at(8.0, [this] { throttle(0.25f); })
      .at(10.5, [this] { speak("Zzzz...", 3.0, false); })
      .at(13.5, [this] { narrator("Whoa!", 1.0, 1); })
      .at(15.5, [this] { narrator("WAKE UP!", 1.0, 1); })
      .at(SECOND_SKID,
          [this, hw] {
            skidChannels[1] = playSoundPanned("skid", hw, 0.5)->channel;
            throttle(1.0f);
            travelTo(1.0f, 0.75f);
          })
      .at(19.5, [this] { narrator("Hmph.", 2.0, 1); })
      .at(23.5, [this] {
        // Closing starts two seconds before END, so the one-second music fade is over by then.
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneWakeUp::~CutsceneWakeUp() = default;

void CutsceneWakeUp::moveSign(double, double dt) {
  // A quarter radian per second is about 25 s for a full turn, so it turns roughly once in the
  // scene.
  asteroid->setAngle(asteroid->getAngle() + 0.25f * static_cast<float>(dt));
}

// Advances the wobble as well as reading it, so a second call in the same frame would run it too
// fast.
float CutsceneWakeUp::turn(double t, double dt) {
  wobble.tick(t, dt);
  return wobble.value;
}
