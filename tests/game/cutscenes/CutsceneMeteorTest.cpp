/*
 * Follows the ship, meteor, fragments and rock storm along one timeline, then checks a very short
 * first tick, the speech and the sounds. Events are timed a millisecond after a whole second, so a
 * tick exactly on the second still shows the state before and the next one, a sixteenth later, the
 * state after. The storm is checked by reseeding the random generator and repeating its draws in
 * the same order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraMoveTo.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneMeteor.h"
#include "game/cutscenes/PropLavaAsteroid.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/EffectExplosion.h"
#include "platform/Sys.h"
#include "support/SceneLog.h"

using namespace scenelog;
using Vec3 = ContextCutscene::Vec3;

namespace {

// Uses the engine's own easing for a single coordinate. The share p is the time since the event
// began times one over its duration, so 0.25 stands for a move of four seconds.
float lerpAt(float from, float to, double p, int easing) {
  return interpolateVector({from, 0, 0}, {to, 0, 0}, static_cast<float>(p), easing).x;
}

}  // namespace

TEST(CutsceneMeteor, TheMeteorFallsOntoTheShipBreaksIntoThreeAndTheSeededStormRollsInFromTheRight) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneMeteor scene;
  PropSpaceship* ship = scene.ship;
  CameraSequence* camera = scene.getCamera();
  EXPECT_EQ(scene.actor, ship);
  EXPECT_EQ(scene.music, nullptr);
  EXPECT_FLOAT_EQ(ship->heading, 0.0f) << "facing right";

  // The ship's flight, the meteor's fall and the camera, at times of the table.
  const struct {
    // The rows must be in rising order, because the loop only runs the scene forwards. For
    // example, at 4.0625 s the second flight has covered (4.0625 - 4.001) * 0.25 = 0.0154 of its
    // time.
    double t;
    float ship, camera;  // x; NAN where the camera is not checked
  } flight[] = {
      {2.0, lerpAt(-800, 1600, (2.0 - 0.001) * 0.25, 5), NAN},
      {4.0, lerpAt(-800, 1600, (4.0 - 0.001) * 0.25, 5), NAN},
      {4.0625, lerpAt(1600, 3200, (4.0625 - 4.001) * 0.25, 0), 1600},
      {6.0, lerpAt(1600, 3200, (6.0 - 4.001) * 0.25, 0), NAN},
  };
  for (const auto& f : flight) {
    c.runTo(scene, f.t);
    EXPECT_NEAR(ship->position.x, f.ship, 1e-2f) << f.t;
    EXPECT_FLOAT_EQ(ship->position.y, 0.0f);
    // NAN is unequal to everything, itself included, so it has to be detected with isnan.
    if (!std::isnan(f.camera)) {
      EXPECT_NEAR(camera->position.x, f.camera, 0.5f) << f.t;
    }
  }
  EXPECT_EQ(scene.meteor, nullptr) << "not yet";

  c.runTo(scene, 6.0625);
  ASSERT_NE(scene.meteor, nullptr);
  EXPECT_FLOAT_EQ(scene.meteor->getAngle(), kPi);
  const Vec3 fall =
      interpolateVector({3600, 600, 0}, {3200, 0, 0}, static_cast<float>((6.0625 - 6.001) * 0.5), 0);
  EXPECT_NEAR(scene.meteor->position.x, fall.x, 1e-2f);
  EXPECT_NEAR(scene.meteor->position.y, fall.y, 1e-2f) << "from the top right";

  c.runTo(scene, 8.0);
  EXPECT_NEAR(ship->position.x, lerpAt(1600, 3200, (8.0 - 4.001) * 0.25, 0), 1e-2f);
  // Both positions are copied now, because the meteor is destroyed in the next tick and the ship
  // moves on.
  const Vec3 hitAt = scene.meteor->position;
  const Vec3 shipAt = ship->position;
  EXPECT_NEAR(hitAt.x, 3200.0f, 3.0f) << "almost on the ship's meeting point";
  c.runTo(scene, 8.0625);
  EXPECT_EQ(scene.meteor, nullptr) << "gone with the impact";
  std::vector<PropLavaAsteroid*> fragments = childrenOf<PropLavaAsteroid>(*scene.layer);
  ASSERT_EQ(fragments.size(), 3u);
  // The angles are 202.5, 247.5 and 292.5 degrees, an eighth of a turn apart. They lie between 180
  // and 360, where the sine is negative, so the pieces fall.
  const struct {
    float angle, size;
  } expected[] = {{3.5342917f, 0.35f}, {4.31969f, 0.55f}, {5.105088f, 0.3f}};
  for (int i = 0; i < 3; ++i) {
    PropLavaAsteroid* f = fragments[i];
    EXPECT_FLOAT_EQ(f->getAngle(), expected[i].angle);
    EXPECT_FLOAT_EQ(f->scale.x, expected[i].size);
    EXPECT_FLOAT_EQ(f->scale.y, expected[i].size);
    EXPECT_NEAR(f->velocity.x, 100.0f * std::cos(expected[i].angle), 1e-3f);
    EXPECT_NEAR(f->velocity.y, 100.0f * std::sin(expected[i].angle), 1e-3f);
    EXPECT_LT(f->velocity.y, 0.0f) << "down";
    // The fragments have already flown for one tick: the first has moved 100 * cos(202.5°) / 16,
    // about -5.8 in x, from the meteor's last place.
    EXPECT_NEAR(f->position.x, hitAt.x + f->velocity.x * CutsceneClock::STEP, 1e-2f) << "from the meteor";
  }
  std::vector<EffectExplosion*> blast = childrenOf<EffectExplosion>(*scene.layer);
  ASSERT_EQ(blast.size(), 1u);
  EXPECT_EQ(childrenOf<KivBase>(*blast[0]).size(), 5u) << "five puffs";
  EXPECT_FLOAT_EQ(ship->thrust.target, 0.25f);
  EXPECT_FLOAT_EQ(ship->thrust.speed, 4.0f);

  c.runTo(scene, 10.0);
  EXPECT_NEAR(ship->position.x, lerpAt(3200, 3600, (10.0 - 8.001) * 0.5, 2), 1e-2f);
  EXPECT_NEAR(shipAt.x, 3200.0f, 2.0f);
  c.runTo(scene, 10.0625);
  EXPECT_NEAR(camera->position.x, 3600.0f, 0.5f);
  // Kept after the coast's final tick, to show at 19 s that the ship has stayed put.
  const float coasted = ship->position.x;
  c.runTo(scene, 19.0);
  EXPECT_EQ(camera->shakeDuration, 0.0);
  c.runTo(scene, 19.0625);
  EXPECT_EQ(camera->shakeAmplitude, 0.05);
  EXPECT_EQ(camera->shakeDuration, 1.0);
  EXPECT_EQ(ship->position.x, coasted) << "it stopped where the coast left it";

  // The storm: 75 rocks from the right, each from three draws of the run-time library's generator.
  c.runTo(scene, 32.0);
  EXPECT_EQ(childrenOf<PropLavaAsteroid>(*scene.layer).size(), 3u);
  // Seeded right before the tick that creates the rocks, so that their draws begin the sequence.
  // Seeding again below replays the same numbers; a further draw before or between the rocks would
  // shift every later value.
  plat::sys::crtSrand(1234);
  c.runTo(scene, 32.0625);
  std::vector<PropLavaAsteroid*> rocks = childrenOf<PropLavaAsteroid>(*scene.layer);
  ASSERT_EQ(rocks.size(), 3u + CutsceneMeteor::STORM_ROCKS);
  plat::sys::crtSrand(1234);
  for (int i = 0; i < CutsceneMeteor::STORM_ROCKS; ++i) {
    SCOPED_TRACE(i);
    // Grows by 0.02 a rock and is capped at 1 from rock 50 on. Rock 25 has u = 0.5, so its
    // velocity is -200, its scale 0.875, and its x starts at 4940 plus up to 800.
    const float u = std::min(0.02f * i, 1.0f);
    // The three draws belong to separate declarators, which are evaluated from left to right, so
    // r1, r2 and r3 take them in that order. Dividing by 32768 keeps them below 1.
    const float r1 = plat::sys::crtRand() / 32768.0f, r2 = plat::sys::crtRand() / 32768.0f,
                r3 = plat::sys::crtRand() / 32768.0f;
    // These two values are drawn and dropped to stay in step: each rock uses five numbers in all.
    plat::sys::crtRand();  // the rock's own phase
    plat::sys::crtRand();  // and rate
    // The three fragments of the meteor come first among the children, so the storm starts at
    // index 3.
    PropLavaAsteroid* rock = rocks[3 + i];
    EXPECT_FLOAT_EQ(rock->velocity.x, -100.0f - 200.0f * u);
    // The last term is the sixteenth of a second the rock has already travelled in the tick that
    // made it.
    EXPECT_NEAR(rock->position.x,
                4440.0f + 1000.0f * u + r2 * (0.5f + 3.0f * u) * 400.0f + rock->velocity.x / 16, 0.01f);
    EXPECT_NEAR(rock->position.y, 300.0f * (2.0f * r1 - 1.0f), 1e-3f);
    // The angle falls between 135 and 225 degrees, within 45 degrees either side of straight left.
    EXPECT_NEAR(rock->getAngle(), 0.75f * kPi + r3 * kPi / 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(rock->scale.x, 0.25f + 1.25f * u) << "later rocks are larger";
    EXPECT_GT(rock->position.x, camera->position.x + 400.0f) << "right of the view";
  }

  stack.pTransition->target = 0.0f;
  // The scene brings no music of its own, so a track is started here to prove that the closing
  // stops it.
  kiv->pKivAudio->playMusic(ContextCutscene::findMusic("musicTheme"));
  c.runTo(scene, 37.0);
  EXPECT_EQ(stack.pTransition->target, 0.0f);
  EXPECT_NEAR(camera->position.x, 4000.0f, 0.5f);
  c.runTo(scene, 37.0625);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr);
  c.runTo(scene, 39.0);
  EXPECT_FALSE(scene.bFinished);
  EXPECT_EQ(childrenOf<PropLavaAsteroid>(*scene.layer).size(), 78u) << "the rocks stay to the end";
  c.runTo(scene, 39.0625);
  EXPECT_TRUE(scene.bFinished);
}

TEST(CutsceneMeteor, TheFirstEventRunsInTheFirstTickEvenAFewMillisecondsLong) {
  CutsceneClock c;
  CutsceneMeteor scene;
  // The timer is set by hand to a frame of 2 ms, shorter than the clock's usual tick but long
  // enough to pass the first event at 1 ms.
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 0.002;
  c.clock.advance(0.002);
  scene.tick(0.0, 0.0);
  EXPECT_DOUBLE_EQ(scene.time, 0.002);
  auto* move = dynamic_cast<CameraMoveTo*>(scene.getCamera()->firstChild());
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->duration, 4.0);
  EXPECT_EQ(move->curve, 0);
  // The flight is 0.001 * 0.25 = 0.00025 of its way in time. At an even pace that would be 0.6 of
  // 2400 units, so this tolerance also requires a slow start.
  EXPECT_NEAR(scene.ship->position.x, -800.0f, 1e-2f);
}

TEST(CutsceneMeteor, TheHeroGrumblesTheNarratorHearsARumbleAndTheImpactSoundsStopWithTheScene) {
  CutsceneClock c;
  CutsceneMeteor scene;
  const Log log = play(c, scene);
  expectSaid(log, {{10.001, BUBBLE, 1},
                   {12.001, BUBBLE, 3},
                   {17.001, BUBBLE, 1},
                   {20.001, 1},
                   {23.001, BUBBLE, 1},
                   {25.001, 1},
                   {29.001, 1},
                   {35.001, 1}});
  expectHeard(log, {{8.001, "bonk"},
                    {8.001, "rock1"},
                    {10.001, "speechBeep"},
                    {12.001, "speechBeep"},
                    {17.001, "speechBeep"},
                    {23.001, "speechBeep"}});
  EXPECT_DOUBLE_EQ(scene.time, 39.0625);

  CutsceneMeteor skipped;
  // Stops on the tick just after the impact, when the two sounds of 8.001 s are the whole log, and
  // then leaves the scene early.
  const Log upToImpact = play(c, skipped, 8.0625);
  ASSERT_EQ(upToImpact.heard.size(), 2u);
  skipped.onExit(true);
  expectAllStopped(upToImpact);
}
