/*
 * Sets up the whole scene in the constructor: props go onto the layer, and a script of timed
 * callbacks then moves ship, core and camera along a strip measured in half view widths. After the
 * replay, each ship movement starts where the previous one ended, so times and end points have to
 * change together or the ship jumps. blasts() serves both the explosion and its slowed replay, and
 * fly() supplies the one glide that arrives before its span is over.
 */
#include "game/cutscenes/CutsceneVictory.h"

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/Skin.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropSpaceBurger.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/cutscenes/PropZelmCore.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"
#include "game/weapons/EffectSun.h"
#include "game/weapons/SpeechBubble.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneVictory);

CutsceneVictory::CutsceneVictory() {
  // The callbacks below copy hw, so the strip keeps the view size found at construction.
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  addToLayer(new Starfield(false));
  auto* sun = addToLayer(new EffectSun());
  sun->setPosition(-hw, 0.0f, 0.0f);
  sun->setScaleXY(2.0f);
  ship = addToLayer(new PropSpaceship());
  ship->setPosition(-4.0f * hw, 0.0f, 0.0f);
  ship->heading = kPi;
  ship->thrust.setTarget(2.0f, 0.0f);
  actor = ship;
  // Both wait off-screen to the left until their flights start.
  core = addToLayer(new PropZelmCore());
  core->setPosition(-4.0f * hw, 0.0f, 0.0f);
  // The camera starts far to the right and pans back to 0.5 hw between 1 s and 9 s, arriving as
  // the core sets off. The view then runs from -0.5 hw to 1.5 hw, which the chase and the blasts
  // rely on.
  setCameraPosition(4.0f * hw, 0.0f, 0.0f);
  // Nearer the viewer, its centre on the bottom edge of the view at its depth.
  const float zc = getCamera()->position.z;
  earth = new Renderable();
  // The plane at z = -100 lies zc + 100 from the camera, so the half height hh visible at z = 0
  // grows by (zc + 100) / zc there. With zc = 400, for instance, the bottom edge is at -1.25 hh.
  const Vec3 at{10.0f * hw, -hh * (zc + 100.0f) / zc, -100.0f};
  earth->set(kiv->pResourceManager->get<Skin>("earth:0"), &at, nullptr, nullptr);
  burger = addToLayer(new PropSpaceBurger());
  burger->setPosition(12.25f * hw, 0.0f, 0.0f);
  addToLayer(earth);

  // Callbacks that use these two helpers capture them by copy, since the locals are gone by the
  // time the script runs.
  auto thrust = [this](float value, float speed) { ship->thrust.setTarget(value, speed); };
  auto shake = [this](double amplitude, double seconds) { getCamera()->shake(amplitude, seconds); };
  script.at(1.0, [this, hw] { moveCamera(0.5f * hw, 0.0f, 0.0f, 8.0, 5); })
      .at(CORE_IN,
          [this] {
            core->wobble = 1.0f;
            core->spin.setTarget(kPi, 0.25f);
            playSound("zelmBubble");
          })
      .during(CORE_IN, 13.0, glide(core, {2.5f * hw, 0.0f, 0.0f}, {0.5f * hw, 0.0f, 0.0f}, 2))
      .at(12.0,
          [this, hw] {
            core->spin.setTarget(kPi / 4.0f, 1.0f);
            // Beside where the hero will come in from, pointing his way.
            auto* bubble = new SpeechBubble(0);
            // With the camera at 0.5 hw the right edge is at 1.5 hw, so this is 2 units inside it.
            bubble->setPosition(1.5f * hw - 2.0f, 20.0f, 0.0f);
            bubble->setScale(-1.0f, 1.0f, 1.0f);
            bubble->setText("Come back here,|you overgrown egg yolk!", 3.0);
            addToLayer(bubble);
            playSound("speechBeep");
          })
      .at(15.0,
          [this] {
            core->wobble = 1.0f;
            core->spin.setTarget(kPi, 0.25f);
            playSound("zelmBubble");
          })
      .during(15.0, 19.0, glide(core, {0.5f * hw, 0.0f, 0.0f}, {-2.5f * hw, 0.0f, 0.0f}, 1))
      .during(17.0, 19.0, glide(ship, {2.0f * hw, 0.0f, 0.0f}, {-2.0f * hw, 0.0f, 0.0f}, 0))
      .at(19.0,
          [this] {
            narrator("We now look away", 5.0, 3);
            narrator("from a short, intense scene", 5.0, 2);
            narrator("of cartoon violence.", 5.0, 1);
          })
      .at(25.0,
          [this, shake] {
            // The turn is out of sight: the chase left the ship at -2 hw, well beyond the view's
            // left edge at -0.5 hw.
            ship->heading = 0.0f;
            shake(0.03, 0.5);
            playSound("explosionSmall");
          })
      .at(26.0,
          [this, shake] {
            shake(0.08, 1.0);
            playSound("explosionMedium");
          })
      .at(BLASTS,
          [this, shake] {
            shake(0.13, 1.5);
            blasts(false);
          })
      .during(BLASTS, 32.0, glide(ship, {-1.5f * hw, 0.0f, 0.0f}, {4.0f * hw, 0.0f, 0.0f}, 2))
      .at(REPLAY_TEXT, [this] { narrator("- INSTANT REPLAY -", 2.0, 1); })
      .at(REPLAY,
          [this, hw, shake] {
            // Twice the first blast's 1.5 s, to match the half-speed replay.
            shake(0.13, 3.0);
            blasts(true);
            // The pan lasts from 34 s to 42 s, like the ship's glide, and both end at 4 hw, so the
            // ship finishes in the middle of the view.
            moveCamera(4.0f * hw, 0.0f, 0.0f, 8.0, 5);
          })
      .during(REPLAY, 42.0, glide(ship, {-1.5f * hw, 0.0f, 0.0f}, {4.0f * hw, 0.0f, 0.0f}, 2))
      .at(WINNING_TUNE, [this] { playMusic("musicWinNoLoop"); })
      .at(38.0, [thrust] { thrust(0.25f, 0.25f); })
      .at(42.0, [this] { narrator("HOORAY!", 5.0, 1); })
      .at(47.0, [this] { speak("Phew!", 2.0, false); })
      .at(49.0, [this] { speak("Can I eat now?", 2.0, false); })
      .at(51.0,
          [this, hw, thrust] {
            thrust(1.0f, 4.0f);
            // The pan takes the full 20 s to 71 s, while the ship's blend of 16 s brings it to 10
            // hw at 67 s.
            moveCamera(10.0f * hw, 0.0f, 0.0f, 20.0, 5);
          })
      .during(51.0, 71.0, fly({4.0f * hw, 0.0f, 0.0f}, {10.0f * hw, 0.0f, 0.0f}, 20.0, 16.0, 5))
      .at(52.0, [this] { narrator("Congratulations!", 3.0, 1); })
      .at(56.0, [this] { narrator("The Zelm-Star\x99 is no more!", 3.0, 1); })
      .at(60.0,
          [this] {
            narrator("The burgers of the universe", 5.0, 3);
            narrator("are safe once again!", 5.0, 2);
          })
      .at(64.0,
          [this, thrust] {
            narrator("Oh, and the Earth too.", 3.0, 1);
            thrust(0.25f, 0.25f);
          })
      .at(68.0, [this] { speak("Home, sweet home!", 3.0, false); })
      .at(71.0, [this] { speak("But first things first...", 3.0, false); })
      .at(74.0, [thrust] { thrust(1.0f, 4.0f); })
      .during(74.0, 78.0, glide(ship, {10.0f * hw, 0.0f, 0.0f}, {12.0f * hw - 75.0f, -50.0f, 0.0f}, 5))
      .at(76.0,
          [this, hw, thrust] {
            // Starts halfway through the ship's glide and stops at 80 s, when the ordering begins.
            // The view is then 11 hw to 13 hw, with the burger at 12.25 hw.
            moveCamera(12.0f * hw, 0.0f, 0.0f, 4.0, 5);
            thrust(0.25f, 1.0f);
          })
      .at(80.0, [this] { speak("...where was I? Ah yes.", 2.0, true); })
      .at(82.0,
          [this] {
            speak("One triple-decker|space burger with|extra cheese, extra|pickles and extra bun.", 4.0,
                  true);
          })
      .at(86.0, [this] { speak("A jumbo bucket|of chicken wings.", 3.0, true); })
      .at(89.0, [this] { speak("And a salad. No mayo.|Actually, hold|the salad too.", 3.0, true); })
      .at(92.0,
          [this, hw] {
            // At 14 hw the view begins at 13 hw, so the burger is left behind while the order is
            // still going on.
            moveCamera(14.0f * hw, 0.0f, 0.0f, 12.0, 5);
            speak("Some apple pie...", 2.0, true);
          })
      .at(94.0, [this] { speak("Make that two pies!", 1.75, true); })
      .at(95.75, [this] { speak("A tuna casserole...", 1.5, true); })
      .at(97.25, [this] { speak("Baked beans...", 1.0, true); })
      .at(LAST_BEEP, [this] { playSound("speechBeep"); });
  // The order goes on, fainter and fainter, each beep on a channel of its own.
  for (int i = 0; i < 5; ++i)
    script.at(FIRST_FADING_BEEP + i, [this, i] { playSound("speechBeep", 1.0, FADING_VOLUMES[i]); });
  // The last beep sounds at 103.5 s and the camera stops at 104 s, so these captions come up over
  // a view at rest.
  script
      .at(105.5,
          [this] {
            narrator("And so our hero rests,", 4.0, 2);
            narrator("his belly full at last...", 4.0, 1);
          })
      .at(110.5,
          [this] {
            narrator("...until the day he is needed", 4.0, 2);
            narrator("once again.", 4.0, 1);
          })
      .at(117.5, [this] { narrator("The end... for now.", 5.0, 1); });
  // The last caption runs to 122.5 s, which leaves one second before the end.
  finishAt(END);
}

CutsceneVictory::~CutsceneVictory() = default;

// Needs the ship to be on the layer already, since each effect is inserted relative to it.
void CutsceneVictory::blasts(bool replay) {
  const auto hw = static_cast<float>(halfW()), hh = static_cast<float>(halfH());
  // Scales the effects' rates and the boom's pitch alike, so picture and sound slow down together.
  const double slow = replay ? 0.5 : 1.0;
  for (int i = 0; i < 3; ++i) {
    // k is -1, 0 and 1, which gives angles of -22.5, 0 and 22.5 degrees and heights of -0.25 hh, 0
    // and 0.25 hh.
    const auto k = static_cast<float>(i - 1);
    const float a = k * kPi / 8.0f;
    // A little outside the view, whose left edge is at -0.5 hw when either blast starts.
    const Vec3 at{-0.6f * hw, k * 0.25f * hh, 0.0f};
    // Smoke goes in first and sparks second, each directly before the ship, so a pair's sparks
    // come after its smoke.
    layer->insertBefore(new EffectSmoke(20, at.x, at.y, at.z, 600.0f, 800.0f, a, kPi / 2.0f, 0.25 * slow,
                                        0.5 * slow, 6.0f, 12.0f, 0xFFFF8000),
                        ship);
    layer->insertBefore(
        new EffectSparks(20, at.x, at.y, at.z, 400.0f, 1600.0f, a, kPi / 2.0f, 0xFFFFAD00, 0.4 * slow, 10.0f),
        ship);
    playSound("explosionBoss", slow);
  }
}

// The blend is p x length / blend: with 20 s and 16 s, p = 0.4 gives 0.5 and p = 0.8 gives 1.
// Later values rise to 1.25, and the hold depends on interpolateVector() staying at `to` for them.
CutsceneScript::Span CutsceneVictory::fly(const Vec3& from, const Vec3& to, double length, double blend,
                                          int easing) {
  PropSpaceship* prop = ship;
  // The vectors are copied because callers pass temporaries, which are gone before the span first
  // runs.
  return [prop, from, to, length, blend, easing](double p) {
    const Vec3 at = interpolateVector(from, to, static_cast<float>(p * length / blend), easing);
    prop->setPosition(at.x, at.y, at.z);
  };
}
