/*
 * Lays the sun, star and sign out to the left of the start and lets the script carry ship and
 * camera over to them. The star's part is moved by giving it new target offsets, timed around the
 * narration. The boss is created late, and the flight that follows sets its base position and
 * scale, from which the prop works out its own bobbing.
 */
#include "game/cutscenes/CutsceneZelmStarReveal.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundChannel.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/KivGraphics.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropIntroBoss.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/cutscenes/PropZelmStar.h"
#include "game/weapons/EffectSun.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneZelmStarReveal);

namespace {

// Where the star's loose part is slid to: into its place, and away from it.
const plat::math::Vec3 kPartIn{-30.0f, 55.0f, 0.0f};
// The y difference of 130 units makes this mostly a drop.
const plat::math::Vec3 kPartOut{-46.0f, -75.0f, 0.0f};

}  // namespace

CutsceneZelmStarReveal::CutsceneZelmStarReveal() {
  const auto hw = static_cast<float>(halfW());
  const auto H = static_cast<float>(kiv->pKivGraphics->fovHeight);
  addToLayer(new Starfield(false));
  star = addToLayer(new PropZelmStar(0));
  star->setPosition(-4.5f * hw, 0.0f, 0.0f);
  star->setScale(-1.0f, 1.0f, 1.0f);
  // The origin is only a starting value: the per-tick callback below places the sign.
  sign = addSprite("underConstruction:0", 0.0f, 0.0f, 0.0f);
  ship = addToLayer(new PropSpaceship());
  ship->heading = kPi;
  actor = ship;
  addToLayer(new EffectSun())->setScaleXY(2.0f);
  setCameraPosition(-hw, 0.0f, 0.0f);

  script
      .everyTick([this, hw, H](double t, double) {
        // Bobs 4 units either way around a quarter of the view height below the middle, once in
        // about 6.3 s.
        sign->setPosition(-4.1f * hw, -H / 4.0f + 4.0f * static_cast<float>(std::cos(t)), 0.0f);
      })
      .during(1.0, 5.0, glide(ship, {0.0f, 70.0f, 0.0f}, {-3.5f * hw, 70.0f, 0.0f}))
      .at(3.0,
          [this, hw] {
            // Arrives at 9 s with the view spanning -5 hw to -3 hw, which takes in the star, the
            // sign and the ship at -3.5 hw.
            moveCamera(-4.0f * hw, 0.0f, 0.0f, 6.0, 5);
            ship->thrust.setTarget(0.25f, 0.5f);
          })
      .at(SCRATCH,
          [this] {
            // The music is faded almost at once so that the scratch seems to cut it off. The theme
            // waits until 10 s.
            fadeMusic(0.1);
            scratchChannel = playSound("needleScratch")->channel;
          })
      .at(THEME,
          [this] {
            speak("What on Earth is that?", 3.0, false);
            playMusic("musicZelm");
          })
      .at(13.0, [this] { star->partOffset.setTarget(kPartIn); })
      .at(15.0, [this] { star->partOffset.setTarget(kPartOut); })
      .at(15.75, [this] { star->partOffset.setTarget(kPartIn); })
      .at(17.75, [this] { narrator("It... it's... it's...", 2.5, 1); })
      .at(20.25,
          [this] {
            narrator("The Zelm-Star\x99!", 5.0, 1);
            star->partOffset.setTarget({55.0f, 57.0f, 0.0f});
          })
      .at(25.25,
          [this] {
            narrator("The vorplets built it in secret", 4.0, 2);
            narrator("behind the sun!", 4.0, 1);
            star->partOffset.setTarget(kPartIn);
          })
      .at(30.25,
          [this] {
            narrator("Lucky for us,", 3.0, 2);
            narrator("it doesn't work yet.", 3.0, 1);
            star->partOffset.setTarget(kPartOut);
          })
      .at(BOSS,
          [this] {
            boss = addToLayer(new PropIntroBoss());
            boss->setAngle(-kPi / 8.0f);
            // Zero size keeps the boss unseen for the second before its flight begins.
            boss->baseScale = 0.0f;
            star->partOffset.setTarget(kPartIn);
          })
      .through(BOSS_FLIGHT, END,
               [this](double p) {
                 // Out of the star to the front of the ship, growing to full size on the way.
                 const Vec3 from = star->position + Vec3{113.0f, -16.0f, 0.0f};
                 const Vec3 to = ship->position - Vec3{50.0f, 0.0f, 0.0f};
                 boss->basePosition = interpolateVector(from, to, static_cast<float>(p), 4);
                 // Without the clamp, a p above 1 would make the boss shrink again, as the curve
                 // peaks at 1. Halfway gives a scale of 0.75, and when the screen starts closing
                 // at 43.25 s p is 0.8 and the scale 0.96.
                 const float s = std::clamp(static_cast<float>(p), 0.0f, 1.0f);
                 boss->baseScale = 1.0f - (1.0f - s) * (1.0f - s);
               })
      .at(38.25, [this] { narrator("Look out, here comes its guard!", 3.0, 1); })
      .at(43.25, [] { closeScreen(); });
  finishAt(END);
}

CutsceneZelmStarReveal::~CutsceneZelmStarReveal() = default;
