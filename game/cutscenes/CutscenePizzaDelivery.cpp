/*
 * Stages a delivery that goes wrong: a saucer flies in, speaks, is fired on and explodes. The
 * constructor builds the timed script; saucerSays(), beam() and explode() read the saucer's or the
 * star's place at the moment they are called. Two pointers start as null and set the order: saucer
 * is valid only from ARRIVAL to CLEARED, and beamSound only once the first beam has been fired.
 */
#include "game/cutscenes/CutscenePizzaDelivery.h"

#include <cmath>

#include "engine/audio/SoundChannel.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/CameraSequence.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropFlyingSaucer.h"
#include "game/cutscenes/PropZelmBeam.h"
#include "game/cutscenes/PropZelmStar.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"
#include "game/weapons/SpeechBubble.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutscenePizzaDelivery);

namespace {

// One height for the start, the door and the end of the escape, so the saucer flies level.
constexpr float kSaucerY = -100.0f;

}  // namespace

CutscenePizzaDelivery::CutscenePizzaDelivery() {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  addToLayer(new Starfield(false));
  star = addToLayer(new PropZelmStar(0));
  star->setPosition(4.5f * hw, 0.0f, 0.0f);
  sign = addSprite("underConstruction:0", 0.0f, 0.0f, 0.0f);
  sign->setScale(-1.0f, 1.0f, 1.0f);
  group = addToLayer(new KivBase());
  moveCamera(4.0f * hw, 0.0f, 0.0f, 20.0, 2);

  // The lambdas copy these, as they run long after the constructor and its locals are gone.
  const Vec3 door{4.1f * hw, kSaucerY, 0.0f}, away{3.1f * hw, kSaucerY, 0.0f};
  script
      .everyTick([this, hw, hh](double t, double) {
        sign->setPosition(4.1f * hw, -0.75f * hh + 4.0f * static_cast<float>(std::cos(t)), 0.0f);
      })
      .at(2.0, [this] { narrator("Meanwhile...", 3.0, 1); })
      .at(6.0, [this] { narrator("...back in the Solar System.", 3.0, 1); })
      .at(ARRIVAL,
          [this, hw] {
            saucer = new PropFlyingSaucer();
            group->addLast(saucer);
            playSoundPanned("saucerEngine", -hw);
          })
      .through(ARRIVAL, STOP,
               [this, hw, door](double p) {
                 // Built inside the tick because saucer is still null while the script is put
                 // together. The start, 2.75 hw, lies a quarter hw outside the view's left edge at
                 // 3 hw, the camera's move to 4 hw having taken the first 20 s.
                 glide(saucer, {2.75f * hw, kSaucerY, 0.0f}, door, 2)(p);
               })
      .at(STOP, [this] { playSound("doorBell"); })
      .at(27.0, [this] { saucerSays("Pizza delivery!", 3.0); })
      .at(30.0,
          [this] {
            star->partOffset.setTarget({-30.0f, 55.0f, 0.0f});
          })
      .at(31.0,
          [this] {
            star->partOffset.setTarget({-46.0f, -75.0f, 0.0f});
          })
      .at(34.0, [this] { saucerSays("One large pizza|with extra cheese|and chopped|vorplet meat!", 5.0); })
      .at(40.0, [this] { star->tint.setTarget(1.0f, 0.0f); })
      .at(41.0, [this] { playSound("zelmBeamCharge"); })
      .at(FIRST_BEAM,
          [this] {
            // The last argument climbs by 0.1 with each beam, from 0.5 to 0.9, and the final shot
            // jumps to 1.25, so the sound rises.
            beam(-115.0f, 115.0f, 0.5);
            saucerSays("Oops... wrong|address!", 3.0);
          })
      .at(43.3, [this] { beam(-103.0f, 44.0f, 0.6); })
      .at(44.3, [this] { beam(-42.0f, 166.0f, 0.7); })
      .at(ESCAPE,
          [this] {
            beam(-11.0f, 50.0f, 0.8);
            playSound("saucerEngine", 1.5);
          })
      .through(ESCAPE, SHOT, [this, door, away](double p) { glide(saucer, door, away, 1)(p); })
      .at(46.3, [this] { beam(25.0f, 130.0f, 0.9); })
      .at(SHOT,
          [this, hw, away] {
            auto* big = new PropZelmBeam();
            big->width = 2.0f;
            // Starts where the small beams meet and ends where the escape glide does; explode()
            // uses the saucer's actual place, which may lag by one tick's travel.
            big->place(4.0f * hw, 70.0f, 0.0f, away.x, away.y, away.z);
            group->addLast(big);
            beamSound->setFrequency(1.25, false);
            explode();
          })
      .at(CLEARED,
          [this] {
            // This deletes the saucer too, so its pointer is cleared at once; no later entry uses
            // it.
            group->deleteChildren();
            saucer = nullptr;
            beamSound->stop();
          })
      .at(49.8, [this] { star->tint.setTarget(0.0f, 0.0f); })
      .at(51.8, [this] { narrator("Yikes!", 3.0, 1); })
      .at(55.8, [this] {
        closeScreen();
        fadeMusic(1.0);
      });
  finishAt(END);
}

CutscenePizzaDelivery::~CutscenePizzaDelivery() = default;

void CutscenePizzaDelivery::saucerSays(const std::string& text, double seconds) {
  auto* bubble = new SpeechBubble(0);
  bubble->setPosition(saucer->position.x - 20.0f, saucer->position.y + 20.0f, saucer->position.z);
  bubble->setScale(-1.0f, 1.0f, 1.0f);
  bubble->setText(text, seconds);
  addToLayer(bubble);
  playSound("speechBeep");
}

void CutscenePizzaDelivery::beam(float dx, float dy, double frequencyFactor) {
  auto* b = new PropZelmBeam();
  const Vec3 from = star->position + Vec3{dx, dy, 0.0f};
  // Every small beam ends at the same point, (4 hw, 70), whatever its origin; the big beam sets
  // out from there.
  b->place(from.x, from.y, from.z, 4.0f * static_cast<float>(halfW()), 70.0f, 0.0f);
  group->addLast(b);
  // The channel is taken when it first sounds: a slot taken at construction could be handed out
  // again before the scene plays.
  const bool first = beamSound == nullptr;
  if (first) beamSound = addSound("zelmBeamSound");
  beamSound->setFrequency(frequencyFactor, false);
  // Played only after its frequency is set, so it starts at the first beam's 0.5; later beams just
  // retune the channel.
  if (first) beamSound->play();
}

void CutscenePizzaDelivery::explode() {
  const Vec3 p = saucer->position;
  // At detail level 0 smoke and sparks are left out, while explosion, sound and shake stay.
  if (SavedOptions::detailLevel() >= 1) {
    addToLayer(new EffectSmoke(15, p.x, p.y, p.z, 50.0f, 150.0f, 0.0f, kTwoPi, 0.33, 0.5, 2.0f, 4.0f,
                               0xFFFFFFFF));
    addToLayer(new EffectSparks(20, p.x, p.y, p.z, 150.0f, 300.0f, 0.0f, kTwoPi, 0, 0.5, 2.0f));
  }
  addToLayer(
      new EffectExplosion(10, p.x, p.y, p.z, 10.0f, 100.0f, 0.0f, kTwoPi, 0.4, 0.6, 3.0f, 4.0f, 0xFFFFFFFF));
  playSound("explosionPlayer");
  getCamera()->shake(0.05, 1.5);
}
