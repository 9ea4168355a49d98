/*
 * Stages a duel as one long script over props made in the constructor. Five charging beams share
 * one sound channel whose pitch climbs; then a big beam is tied to the pan, and the spans that
 * follow move ship, pan and beam end together. Spans work from fixed coordinates, so each must
 * start where the one before it ends. The pan and the big beam exist for only part of the scene,
 * and entries that use them must stay inside that time.
 */
#include "game/cutscenes/CutsceneBlackHole.h"

#include <cmath>

#include "engine/audio/SoundChannel.h"
#include "engine/core/MathHelpers.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropFryingPan.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/cutscenes/PropZelmBeam.h"
#include "game/cutscenes/PropZelmStar.h"
#include "game/weapons/EffectBlackHole.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneBlackHole);

namespace {

// Where the five charging beams meet, between the star and the ship.
const plat::math::Vec3 kBeamsMeet{0.0f, 70.0f, 0.0f};
// The same height as the point where the beams meet, so the big beam runs level to the pan; change
// the two together.
constexpr float kShipY = 70.0f;

}  // namespace

CutsceneBlackHole::CutsceneBlackHole() {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  music = findMusic("musicZelm");
  addToLayer(new Starfield(false));
  star = addToLayer(new PropZelmStar(0));
  star->setPosition(-0.5f * hw, 0.0f, 0.0f);
  star->setScale(-1.0f, 1.0f, 1.0f);
  sign = addSprite("underConstruction:0", 0.0f, 0.0f, 0.0f);
  pan = addToLayer(new PropFryingPan());
  pan->setAngle(kPi / 2.0f);
  pan->setScaleXY(0.0f);  // unseen until it is held up
  ship = addToLayer(new PropSpaceship());
  // Faces left, towards the star, so the later push to the right drives the ship backwards.
  ship->heading = kPi;
  ship->setPosition(0.5f * hw, kShipY, 0.0f);
  ship->thrust.setValue(0.25f);
  actor = ship;

  script
      .everyTick([this, hw, hh](double t, double) {
        // Replaces the sprite's starting position on each tick: the sign bobs 4 units either way,
        // once in about 6.3 seconds. With hh at 300 it moves between -154 and -146.
        sign->setPosition(-0.1f * hw, -hh / 2.0f + 4.0f * static_cast<float>(std::cos(t)), 0.0f);
      })
      .at(1.0,
          [this] {
            star->partOffset.setTarget({-30.0f, 55.0f, 0.0f});
          })
      .at(3.0, [this] { speak("Ha! Call that|a weapon? It's not|even finished!", 3.0, false); })
      .at(7.0, [this] { speak("Come on, you big tin can!", 3.0, false); })
      .at(11.0,
          [this] {
            star->tint.setTarget(1.0f, 0.0f);
            narrator("Uh-oh, now you've made it angry.", 3.0, 1);
          })
      .at(14.0, [this] { playSound("zelmBeamCharge"); })
      .at(FIRST_BEAM, [this] { chargeBeam(115.0f, 115.0f, 0.5); })
      .at(16.3, [this] { chargeBeam(103.0f, 44.0f, 0.6); })
      .at(17.3, [this] { chargeBeam(42.0f, 166.0f, 0.7); })
      .at(18.3, [this] { chargeBeam(11.0f, 50.0f, 0.8); })
      .at(19.3,
          [this] {
            chargeBeam(-25.0f, 130.0f, 0.9);
            narrator("Shields up!", 2.0, 1);
          })
      .at(SHIELD, [this] { playSound("loseClothing"); })
      .during(SHIELD, SHIELD_UP, [this](double p) { holdPan(p); })
      // Full size however the frames fall about the span's end.
      .at(SHIELD_UP, [this] { holdPan(1.0); })
      .at(BIG_BEAM,
          [this] {
            bigBeam = addToLayer(new PropZelmBeam());
            bigBeam->width = 2.0f;
            bigBeam->place(kBeamsMeet.x, kBeamsMeet.y, kBeamsMeet.z, pan->position.x, pan->position.y,
                           pan->position.z);
            // Relies on the first charging beam having created the channel. The pitch steps from
            // 0.5 to 0.9 over the five beams and jumps to 1.25 here.
            beamSound->setFrequency(1.25, false);
          })
      .at(PUSH, [this, hw] { moveCamera(1.5f * hw, 0.0f, 0.0f, 5.0, 5); })
      .during(PUSH, HOLE,
              [this, hw](double p) {
                const auto f = static_cast<float>(p);
                const Vec3 at = interpolateVector({0.5f * hw, kShipY, 0.0f}, {hw, kShipY, 0.0f}, f, 1);
                ship->setPosition(at.x, at.y, at.z);
                // The pan is pressed back towards the ship, from 75 in front to 15. With hw at 400
                // the ship goes from 200 to 400 and the pan from 125 to 385.
                const Vec3 pushed = at + interpolateVector({-75.0f, 0.0f, 0.0f}, {-15.0f, 0.0f, 0.0f}, f, 0);
                pan->setPosition(pushed.x, pushed.y, pushed.z);
                bigBeam->place(kBeamsMeet.x, kBeamsMeet.y, kBeamsMeet.z, pushed.x, pushed.y, pushed.z);
              })
      .at(25.3, [this] { narrator("The ship is breaking up!", 3.0, 1); })
      .at(HOLE,
          [this, hw] {
            // Behind the ship.
            layer->insertBefore(new EffectBlackHole(2.0f * hw, kShipY, 0.0f), ship);
            narrator("It's a black hole!", 3.0, 1);
          })
      .during(HOLE, 34.3,
              [this, hw](double p) {
                // Takes over where the push ended, ship at hw and pan 15 in front, and ends at 2 *
                // hw, the spot where the black hole was put.
                const Vec3 at = interpolateVector({hw, kShipY, 0.0f}, {2.0f * hw, kShipY, 0.0f},
                                                  static_cast<float>(p), 0);
                ship->setPosition(at.x, at.y, at.z);
                pan->setPosition(at.x - 15.0f, at.y, at.z);
                bigBeam->place(kBeamsMeet.x, kBeamsMeet.y, kBeamsMeet.z, at.x - 15.0f, at.y, at.z);
              })
      .at(33.3, [this] { narrator("Don't get sucked in!", 3.0, 1); })
      .at(BEAM_OFF,
          [this] {
            // The last span that touches the pan or the beam ends at 34.3, a second before this.
            // Stretching it past this entry would make it use the null pointers set here.
            pan->bDead = true;
            bigBeam->bDead = true;
            pan = nullptr;
            bigBeam = nullptr;
            beamSound->stop();
          })
      .at(SPIN, [this] { narrator("Oh no!", 3.0, 1); })
      .during(SPIN, SPIN_END,
              [this](double p) {
                const auto u = static_cast<float>(p);
                // The added angle is 7 pi, so the heading runs from pi to 8 pi. Halfway through,
                // it is 4.5 pi and the ship is at half size.
                ship->heading = kPi + 21.99115f * u;  // three and a half turns
                ship->setScaleXY(1.0f - u);
              })
      .at(41.3, [this] {
        // The wipe starts a second after the spin ends and needs about a second, leaving another
        // before the scene finishes.
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutsceneBlackHole::~CutsceneBlackHole() = default;

void CutsceneBlackHole::chargeBeam(float dx, float dy, double frequencyFactor) {
  auto* beam = addToLayer(new PropZelmBeam());
  // The offsets are from the star's position: with hw at 400 the star is at x -200, so the first
  // beam starts at -85, 115.
  const Vec3 from = star->position + Vec3{dx, dy, 0.0f};
  beam->place(from.x, from.y, from.z, kBeamsMeet.x, kBeamsMeet.y, kBeamsMeet.z);
  // The channel is taken when it first sounds: a slot taken at construction could be handed out
  // again before the scene plays.
  const bool first = beamSound == nullptr;
  // The flag is taken before the pointer is set, so play runs once, with the pitch already in
  // place; later beams only retune the sounding channel.
  if (first) beamSound = addSound("zelmBeamSound");
  beamSound->setFrequency(frequencyFactor, false);
  if (first) beamSound->play();
}

void CutsceneBlackHole::holdPan(double p) {
  const auto f = static_cast<float>(p);
  // The pan slides out from the ship's own position to 75 on its left while growing from nothing.
  // At p = 1 it stands there at full size, which is the position the big beam reads.
  const Vec3 at = ship->position + interpolateVector({0.0f, 0.0f, 0.0f}, {-75.0f, 0.0f, 0.0f}, f, 2);
  pan->setPosition(at.x, at.y, at.z);
  pan->setScaleXY(f);
}
