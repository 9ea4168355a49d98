/*
 * Plays a ship's collision with a meteor and the storm that follows, as one script built in the
 * constructor. Camera moves and glides end at the same places, counted in halves of the field, so
 * the view travels along with the ship. impact() swaps the meteor for fragments and an explosion;
 * storm() later sends in rocks from beyond the right edge. Entries due in one tick run in the
 * order added, and the script relies on that.
 */
#include "game/cutscenes/CutsceneMeteor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraSequence.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropLavaAsteroid.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/Starfield.h"
#include "platform/Sys.h"

VQ4_REGISTER_CUTSCENE(CutsceneMeteor);

namespace {

float draw01() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

}  // namespace

CutsceneMeteor::CutsceneMeteor() {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  addToLayer(new Starfield(false));
  ship = addToLayer(new PropSpaceship());
  actor = ship;

  script.at(LATE, [this, hw] { moveCamera(4.0f * hw, 0.0f, 0.0f, 4.0, 0); })
      .during(LATE, 4.0 + LATE, glide(ship, {-2.0f * hw, 0.0f, 0.0f}, {4.0f * hw, 0.0f, 0.0f}, 5))
      .at(4.0 + LATE, [this, hw] { moveCamera(8.0f * hw, 0.0f, 0.0f, 4.0, 0); })
      .during(4.0 + LATE, IMPACT, glide(ship, {4.0f * hw, 0.0f, 0.0f}, {8.0f * hw, 0.0f, 0.0f}, 0))
      .at(METEOR,
          [this] {
            // Made at the origin; the span added next is tested later in the same tick and puts it
            // at its starting place, so this event must stay ahead of it.
            meteor = addToLayer(new PropLavaAsteroid(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
            meteor->setAngle(kPi);
          })
      .during(METEOR, IMPACT,
              [this, hw, hh](double p) {
                // Ends at (8 hw, 0), the point where the ship's glide ends at IMPACT, so the two
                // must change together. No tick from IMPACT on runs this span, which is what lets
                // impact() clear the pointer.
                const Vec3 at = interpolateVector({9.0f * hw, 2.0f * hh, 0.0f}, {8.0f * hw, 0.0f, 0.0f},
                                                  static_cast<float>(p), 0);
                meteor->setPosition(at.x, at.y, at.z);
              })
      .at(IMPACT,
          [this, hw] {
            // Tested before the next glide, so impact() finds the ship where the tick before left
            // it, just short of 8 hw.
            impact();
            moveCamera(9.0f * hw, 0.0f, 0.0f, 2.0, 2);
            ship->thrust.setTarget(0.25f, 0.0f);
          })
      .during(IMPACT, 10.0 + LATE, glide(ship, {8.0f * hw, 0.0f, 0.0f}, {9.0f * hw, 0.0f, 0.0f}, 2))
      .at(10.0 + LATE, [this] { speak("Argh!", 2.0, false); })
      .at(12.0 + LATE,
          [this] {
            speak("I just had the windshield|washed, and now look at it!|Meteor guts everywhere!", 5.0,
                  false);
          })
      .at(17.0 + LATE, [this] { speak("Why does this always happen to me?", 3.0, false); })
      .at(19.0 + LATE, [this] { getCamera()->shake(0.05, 1.0); })
      .at(20.0 + LATE, [this] { narrator("Did you feel that?", 3.0, 1); })
      .at(23.0 + LATE, [this] { speak("Feel what?", 2.0, false); })
      .at(25.0 + LATE, [this] { narrator("That rumbling...", 3.0, 1); })
      .at(29.0 + LATE, [this] { narrator("I've got a bad feeling about...", 3.0, 1); })
      .at(30.0 + LATE, [this, hw] { moveCamera(10.0f * hw, 0.0f, 0.0f, 4.0, 5); })
      .at(STORM,
          [this, hw] {
            storm();
            moveCamera(10.0f * hw, 0.0f, 0.0f, 4.0, 5);
          })
      .at(35.0 + LATE,
          [this] {
            getCamera()->shake(0.05, 1.0);
            narrator("RUN FOR IT!", 3.0, 1);
          })
      .at(37.0 + LATE, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneMeteor::~CutsceneMeteor() = default;

void CutsceneMeteor::impact() {
  // Three fragments fly off down and to the left, each of a size of its own.
  const float angles[] = {3.5342917f, 4.31969f, 5.105088f};
  const float sizes[] = {0.35f, 0.55f, 0.3f};
  const Vec3 at = meteor->position;
  for (int i = 0; i < 3; ++i) {
    const float a = angles[i];
    // The angle gives both the direction of flight and the turn of the picture: 4.31969 is 247.5
    // degrees, a velocity of about (-38, -92).
    auto* fragment =
        addToLayer(new PropLavaAsteroid(at.x, at.y, at.z, 100.0f * std::cos(a), 100.0f * std::sin(a), 0.0f));
    fragment->setAngle(a);
    fragment->setScale(sizes[i], sizes[i], 1.0f);
  }
  meteor->bDead = true;
  meteor = nullptr;
  const Vec3 hit = ship->position;
  addToLayer(new EffectExplosion(5, hit.x, hit.y, hit.z, 10.0f, 50.0f, 0.0f, kTwoPi, 1.0, 2.0, 1.5f, 3.0f,
                                 0xFFFFFFFF));
  playSound("bonk");
  playSound("rock1");
}

void CutsceneMeteor::storm() {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  // Later rocks start further right, fly faster and are larger.
  for (int i = 0; i < STORM_ROCKS; ++i) {
    // Grows from 0 to 1 and then stays there: rock 25 has 0.5, rocks 50 to 74 all have 1.
    const float u = std::min(0.02f * static_cast<float>(i), 1.0f);
    const float r1 = draw01(), r2 = draw01(), r3 = draw01();
    // With u = 0 a rock starts 11.1 to 11.6 hw out, with u = 1 13.6 to 17.1; the camera is sent to
    // 10 hw, so all start past the right edge at 11 hw.
    const float x = 11.1f * hw + 2.5f * u * hw + r2 * (0.5f + 3.0f * u) * hw;
    auto* rock =
        addToLayer(new PropLavaAsteroid(x, hh * (2.0f * r1 - 1.0f), 0.0f, -100.0f - 200.0f * u, 0.0f, 0.0f));
    rock->setAngle(0.75f * kPi + r3 * kPi / 2.0f);
    rock->setScale(0.25f + 1.25f * u, 0.25f + 1.25f * u, 1.0f);
  }
}
