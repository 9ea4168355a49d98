/*
 * Starts with an empty starfield and creates the hole and the ship only when the script reaches
 * them, so their pointers are null until then and callbacks must read them when they run. tumble()
 * drives the ship's exit from the hole, and later glides take it off to the right and back across
 * to the left.
 */
#include "game/cutscenes/CutsceneWrongWay.h"

#include "engine/audio/SoundChannel.h"
#include "engine/core/MathHelpers.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/EffectBlackHole.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneWrongWay);

CutsceneWrongWay::CutsceneWrongWay() {
  const auto hw = static_cast<float>(halfW());
  // No music of its own: the far side's theme plays on.
  addToLayer(new Starfield(false));

  script
      .at(HOLE,
          [this] {
            blackHole = addToLayer(new EffectBlackHole(0.0f, 0.0f, 0.0f));
            // Taken when it first sounds: a slot taken at construction could be handed out again.
            rumble = addSound("plasmaMiss");
            rumble->setFrequency(0.5, false);
            // Silent before play(), so the rumble swells over a second instead of starting at full
            // volume.
            rumble->setVolume(0.0);
            rumble->slideVolume(1.0, 1.0);
            rumble->play();
          })
      .at(OUT,
          [this, hw] {
            ship = addToLayer(new PropSpaceship());
            ship->heading = kPi;
            ship->thrust.setValue(0.25f);
            actor = ship;
            // Ends at 11 s at 2 hw, the same time and place as the tumble, which leaves the ship
            // centred.
            moveCamera(2.0f * hw, 0.0f, 0.0f, 5.0, 5);
          })
      .during(OUT, OUT_END, [this](double p) { tumble(p); })
      // Out and facing right however the frames fall about the span's end.
      .at(OUT_END,
          [this] {
            tumble(1.0);
            blackHole->bDead = true;
            // Cleared at once because an object marked dead is about to go.
            blackHole = nullptr;
            rumble->slideVolume(1.0, 0.0);
            narrator("And so we come out", 3.0, 2);
            narrator("at the far side of the galaxy.", 3.0, 1);
          })
      .at(15.0, [this] { narrator("Only one thought troubles us...", 3.0, 1); })
      .at(19.0, [this] { speak("I'm hungry!", 2.0, false); })
      .at(22.0, [this] { narrator("No, not that one!", 2.0, 1); })
      .at(25.0, [this] { narrator("The Zelm-Star\x99!", 3.0, 1); })
      .at(29.0,
          [this] {
            narrator("We must get back", 4.0, 2);
            narrator("before it is finished.", 4.0, 1);
          })
      .at(34.0,
          [this] {
            narrator("Or else the vorplets win", 4.0, 2);
            narrator("and the Earth is lost!", 4.0, 1);
          })
      .at(39.0, [this] { speak("Oh yes, that!", 2.0, false); })
      .at(41.0, [this] { speak("To the Earth!", 2.0, false); })
      .at(43.0, [this] { speak("Go! Go! Go!", 2.0, false); })
      .at(OFF, [this] { ship->thrust.setTarget(1.0f, 0.0f); })
      .during(OFF, 48.0,
              [this, hw](double p) {
                // The glide is made inside the callback because the ship is still null when the
                // constructor runs. The camera stays at 2 hw, so 4 hw is beyond the right edge at
                // 3 hw.
                glide(ship, {2.0f * hw, 0.0f, 0.0f}, {4.0f * hw, 0.0f, 0.0f}, 1)(p);
              })
      .at(47.0, [this] { narrator("Erm... wrong way.", 3.0, 1); })
      .at(TURN, [this] { ship->heading = kPi; })
      .during(TURN, 53.0,
              [this, hw](double p) {
                // Covers twice the distance of the way out in two seconds instead of three,
                // crossing the whole view from right to left.
                glide(ship, {4.0f * hw, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1)(p);
              })
      .at(54.0, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneWrongWay::~CutsceneWrongWay() = default;

// Needs the ship, so it may run only after OUT.
void CutsceneWrongWay::tumble(double p) {
  const auto hw = static_cast<float>(halfW());
  const auto f = static_cast<float>(p);
  // Fast at first, then easing out: p = 0.5 gives 0.75, so the ship is at three quarters of its
  // size with seven and a half of its ten turns done.
  const float e = 1.0f - (1.0f - f) * (1.0f - f);
  const Vec3 at = interpolateVector({0.0f, 0.0f, 0.0f}, {2.0f * hw, 0.0f, 0.0f}, f, 2);
  ship->setPosition(at.x, at.y, at.z);
  ship->setScaleXY(e);
  // Counting up from -20 pi makes the heading exactly 0 at p = 1.
  ship->heading = 20.0f * kPi * e - 20.0f * kPi;  // ten turns, slowing, ending facing right
}
