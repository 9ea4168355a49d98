#include "game/cutscenes/CutsceneIntro.h"

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/KivGraphics.h"
#include "game/core/InterpolatedValue.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/cutscenes/PropSpaceBurger.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/EffectEggSplat.h"
#include "game/weapons/EffectGlow.h"
#include "game/weapons/EffectSun.h"
#include "game/weapons/Starfield.h"

VQ4_REGISTER_CUTSCENE(CutsceneIntro);

namespace {

float fieldW() {
  return static_cast<float>(kiv->pKivGraphics->fovWidth);
}

float fieldH() {
  return static_cast<float>(kiv->pKivGraphics->fovHeight);
}

}  // namespace

CutsceneIntro::CutsceneIntro() {
  const float W = fieldW(), H = fieldH();
  addToLayer(new Starfield(false));
  ship = addToLayer(new PropSpaceship());
  ship->thrust.speed = 0.5f;  // the flame takes 2 s to change
  actor = ship;
  addToLayer(new EffectSun());
  // Nearer the camera, with its centre on the bottom edge of the view.
  const float depth = getCamera()->position.z;
  const float k = (depth + 100.0f) / depth;
  earth = addSprite("earth:0", 0.0f, -(H / 2.0f) * k, -100.0f);
  burger = addToLayer(new PropSpaceBurger());
  burger->setPosition(2.25f * static_cast<float>(halfW()), 0.0f, 0.0f);
  setCameraPosition(-W, 0.0f, 0.0f);

  script
      .everyTick([this](double t, double) {
        if (t >= DASH) return;
        const Vec3 at = interpolateVector(restPoint(), gazePoint(), static_cast<float>((t - 0.1) / 60.0), 3);
        ship->setPosition(at.x, at.y, at.z);
      })
      .at(0.1, [this, W] { moveCamera(W, 0.0f, 0.0f, 60.0, 0); })
      .at(1.1, [this] { narrator("Not long ago, above a blue planet...", 3.0, 1); })
      .at(5.1,
          [this] {
            narrator("The last great battle was fought,", 4.0, 2);
            narrator("and the vorplets were beaten back.", 4.0, 1);
          })
      .at(10.1,
          [this] {
            narrator("Some of what they left behind", 4.0, 2);
            narrator("is still flying about.", 4.0, 1);
          })
      .at(EGGS,
          [this] {
            egg1 = addSprite("introEgg:0", 0.0f, 0.0f, 0.0f);
            egg2 = addSprite("introEgg:0", 0.0f, 0.0f, 0.0f);
          })
      .during(
          EGGS, SPLAT,
          [this, W, H](double p) {
            // The eggs come at the viewer, growing and tumbling.
            const auto u = static_cast<float>(p);
            const Vec3 from{0.0f, H / 2.0f, 0.0f};
            const Vec3 at1 = interpolateVector(from, {-W, H / 4.0f, 0.0f}, u, 0);
            const Vec3 size1{0.5f * u * u, 0.5f * u * u, 1.0f};
            const Vec3 turn1{0.0f, 0.0f, static_cast<float>(2.0 * time)};
            egg1->set(nullptr, &at1, &turn1, &size1);
            const Vec3 at2 = interpolateVector(from, {-W / 2.0f, 0.0f, 0.0f}, u, 0);
            const Vec3 size2{u * u, u * u, 1.0f};
            const Vec3 turn2{0.0f, 0.0f, egg2->rotation.z - (5.0f * u * u + 3.0f) * static_cast<float>(dt)};
            egg2->set(nullptr, &at2, &turn2, &size2);
          })
      .at(SPLAT,
          [this] {
            const Vec3 at = egg2->position;
            addToLayer(new EffectEggSplat(at.x, at.y, at.z, 1.25f));
            egg1->bDead = true;
            egg2->bDead = true;
            egg1 = egg2 = nullptr;
          })
      .at(44.0, [this] { narrator("The Earth is safe once more.", 3.0, 1); })
      .at(52.0,
          [this] {
            narrator("Now our hero looks forward", 5.0, 2);
            narrator("to a well-earned reward.", 5.0, 1);
          })
      .at(55.0, [this] { ship->thrust.setTarget(0.25f, 0.0f); })
      .at(60.0,
          [this] {
            speak("Mmm... a double space burger|with extra cheese,|extra pickles|and a comet shake!", 5.0,
                  true);
          })
      .at(65.0, [this] { narrator("Hold it right there!", 3.0, 1); })
      .at(66.0, [this, W] { moveCamera(W / 4.0f, 0.0f, 0.0f, 3.0, 5); })
      .at(69.0, [this] { addToLayer(new EffectGlow(-100.0f, 100.0f, 0.0f)); })
      .at(70.0, [this, W] { moveCamera(W, 0.0f, 0.0f, 3.0, 5); })
      .at(73.0, [this] { narrator("Did you see that?", 3.0, 1); })
      .at(77.0, [this] { narrator("Something flashed behind the sun.", 3.0, 1); })
      .at(81.0, [this] { narrator("Go and take a look.", 3.0, 1); })
      .at(84.0, [this] { speak("But I haven't|eaten yet!", 3.0, true); })
      .at(87.0, [this] { narrator("Now!", 3.0, 1); })
      .at(90.0, [this] { speak("Fine, fine...", 3.0, true); })
      .during(TURN, DASH,
              [this](double p) {
                // It turns about to face left.
                ship->heading = kPi * InterpolatedValue::interpolate(5, 0.0f, 1.0f, static_cast<float>(p));
              })
      .at(DASH, [this] { ship->thrust.setTarget(1.0f, 0.0f); })
      .during(DASH, 97.0, glide(ship, gazePoint(), restPoint(), 4))
      .at(96.0, [] { closeScreen(); });
  finishAt(98.0);
}

CutsceneIntro::~CutsceneIntro() = default;

CutsceneIntro::Vec3 CutsceneIntro::restPoint() const {
  return {0.0f, -50.0f, 0.0f};
}

CutsceneIntro::Vec3 CutsceneIntro::gazePoint() const {
  return {fieldW() - 75.0f, -50.0f, 0.0f};
}
