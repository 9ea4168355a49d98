/*
 * Flies a ship along one long curve past a gently bobbing starship while the camera rises from far
 * below, then lets the starship's crew talk. The constructor lays the path and builds a script
 * that moves both ships and calls speakAt() for each line. Flight and camera move both take ten
 * seconds, so the view has settled by the first line.
 */
#include "game/cutscenes/CutsceneOvertaken.h"

#include <cmath>

#include "engine/audio/SoundChannel.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/SpeechBubble.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneOvertaken);

namespace {

// Where the starship's crew speak from, beside its resting place.
const plat::math::Vec3 kCaptain{-50.0f, 45.0f, 0.0f};
// These offsets are plain units while the resting place is a share of halfW, so a bubble keeps its
// distance from the starship at any field size.
const plat::math::Vec3 kEngineer{10.0f, 40.0f, 0.0f};
const plat::math::Vec3 kCrew{80.0f, -10.0f, 0.0f};

}  // namespace

CutsceneOvertaken::CutsceneOvertaken() {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  // One long curve from far below the starship to above the top of the final view.
  path.addPoint({-0.9f * hw, -15.75f * hh, 0.0f}, {200.0f, 200.0f, 0.0f});
  path.addPoint({0.0f, 2.0f * hh, 0.0f}, {200.0f, 200.0f, 0.0f});
  addToLayer(new Starfield(false));
  ship = addToLayer(new PropSpaceship());
  ship->thrust.setTarget(2.0f, 0.0f);  // a flame twice the size
  actor = ship;
  starship = addSprite("starliner:0", RESTING_X * hw, 0.0f, 0.0f);
  setCameraPosition(0.0f, -24.0f * hh, 0.0f);
  moveCamera(0.0f, 0.0f, 0.0f, 10.0, 2);

  script
      .everyTick([this, hw](double t, double) {
        starship->setPosition(RESTING_X * hw, 4.0f * static_cast<float>(std::cos(t)), 0.0f);
      })
      .through(FLIGHT, FLIGHT_END,
               [this](double p) {
                 float heading = 0.0f;
                 // Progress reaches exactly 1 only if a tick lands on FLIGHT_END; otherwise the
                 // ship stops slightly short, still out of view, as the path ends at 2 hh.
                 const Vec3 at = path.evaluateFraction(static_cast<float>(p), &heading);
                 ship->setPosition(at.x, at.y, at.z);
                 ship->heading = heading;
               })
      .at(1.001, [this] { engineChannel = playSound("hyperspaceEngine")->channel; })
      .at(10.001, [this] { speakAt("Captain, we're|being overtaken!", 3.0, kCaptain); })
      .at(14.001, [this] { speakAt("Top speed,|Mr. Pinkerton!", 3.0, kCaptain); })
      .at(17.001, [this] { speakAt("Too dangerous, Captain Burke!", 3.0, kEngineer); })
      .at(20.001, [this] { speakAt("Then half speed, Pinky!", 3.0, kCaptain); })
      .at(23.001, [this] { speakAt("She can't|take any|more!", 3.0, kCrew); })
      .at(26.001, [this] { speakAt("Slowest drive then,|Mr. Pinkerton!", 3.0, kCaptain); })
      .at(29.001, [this] { speakAt("The drive's dead!", 3.0, kEngineer); })
      .at(32.001, [this] { speakAt("Everybody|out and|push!", 3.0, kCaptain); })
      .at(37.001, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneOvertaken::~CutsceneOvertaken() = default;

void CutsceneOvertaken::speakAt(const std::string& text, double seconds, const Vec3& at) {
  auto* bubble = new SpeechBubble(0);
  bubble->setPosition(at.x + RESTING_X * static_cast<float>(halfW()), at.y, at.z);
  // Tests the offset, not the final x: with a halfW of 400 the captain's bubble stands at -50 +
  // 120 = 70 and is still mirrored.
  if (at.x < 0.0f) bubble->setScale(-1.0f, 1.0f, 1.0f);
  bubble->setText(text, seconds);
  addToLayer(bubble);
  playSound("speechBeep");
}
