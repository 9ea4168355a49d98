/*
 * Follows a dozing ship along its route past an asteroid, comparing its place and heading on every
 * tick with the scene's own path, travel and wobble values. The callback handed to the player does
 * this while the scene runs, and the log it returns is then checked for speech and sounds. A
 * second test covers the ending and a skip in the middle of a skid, using one scene for each
 * because a scene that has been left can't serve for the ending.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/KivAudio.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneWakeUp.h"
#include "game/cutscenes/PropSpaceship.h"
#include "support/SceneLog.h"

using namespace scenelog;

TEST(CutsceneWakeUp, TheDozingShipDriftsOntoTheTurningAsteroidSwingsAndSwervesAwayOnTheSecondSkid) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneWakeUp scene;
  PropSpaceship* ship = scene.ship;
  EXPECT_EQ(scene.actor, ship);
  EXPECT_EQ(scene.music, nullptr);
  EXPECT_EQ(scene.asteroid->skin, kiv->pResourceManager->get<Skin>("asteroid:40"));
  EXPECT_FLOAT_EQ(scene.asteroid->position.x, -40.0f) << "on the route's third point";
  EXPECT_FLOAT_EQ(scene.asteroid->scale.x, 1.5f);

  // Every tick: the asteroid turns a quarter radian a second where it stands, and the ship faces
  // along the route plus the wobble.
  float swing = 0.0f, lowest = 0.0f;
  const Log log = play(c, scene, 1e9, [&](double t) {
    // The angle is expected to grow without wrapping: at 25.4375 s it is about 6.36, already more
    // than a full turn of 6.28.
    EXPECT_NEAR(scene.asteroid->getAngle(), 0.25 * t, 1e-4) << t;
    EXPECT_FLOAT_EQ(scene.asteroid->position.x, -40.0f);
    EXPECT_FLOAT_EQ(scene.asteroid->position.y, 0.0f);
    float along = 0.0f;
    // The path gives the point for the travelled fraction and writes the route's direction there
    // into along. The heading check below needs both that direction and the wobble added to it.
    const auto on = scene.path.evaluateFraction(scene.travel.value, &along);
    ASSERT_FLOAT_EQ(ship->position.x, on.x) << t;
    ASSERT_FLOAT_EQ(ship->position.y, on.y) << t;
    // The ship wraps its heading into a turn as it ticks.
    EXPECT_NEAR(std::remainder(ship->heading - (along + scene.wobble.value), 2.0 * kPi), 0.0, 1e-5) << t;
    // The swing goes from 0 to pi/4 in 0.5 s, to -pi/4 in 1 s and back to 0 in 0.5 s, an average
    // of pi/2 a second each time. That fills the span from 5 s to 7 s exactly, so outside it the
    // wobble must be 0.
    if (t < 5.0 || t >= 7.0) {
      EXPECT_FLOAT_EQ(scene.wobble.value, 0.0f) << t;
    }
    // The extremes are gathered over all ticks, so a swing that overshoots between the sampled
    // times fails the checks after the run.
    swing = std::max(swing, scene.wobble.value);
    lowest = std::min(lowest, scene.wobble.value);
    const struct {
      double at;
      float travel, speed, thrust;
    } cues[] = {{2.0, 0.3f, 0.5f, 1},
                {3.5, 0.3f, 0.5f, 0.25f},
                {7.5, 0.65f, 1, 1},
                {8.0, 0.65f, 1, 0.25f},
                {17.5, 1, 0.75f, 1}};
    // A row is checked on the one tick that equals its time. At 3.5 s and 8 s the travel values
    // repeat the row before, since just the thrust drops there.
    for (const auto& cue : cues)
      if (t == cue.at) {
        EXPECT_FLOAT_EQ(scene.travel.target, cue.travel) << t;
        EXPECT_FLOAT_EQ(scene.travel.speed, cue.speed) << t;
        EXPECT_FLOAT_EQ(ship->thrust.target, cue.thrust) << t;
      }
    if (t == 5.0) {
      EXPECT_FLOAT_EQ(scene.wobble.target, kPi / 4.0f);
    } else if (t == 5.5) {
      // At a turning point the target is already the next one while the value has just arrived at
      // the last, so both are checked on the same tick.
      EXPECT_FLOAT_EQ(scene.wobble.target, -kPi / 4.0f);
      EXPECT_NEAR(scene.wobble.value, kPi / 4.0f, 1e-5) << "a full swing to the left";
    } else if (t == 6.5) {
      EXPECT_FLOAT_EQ(scene.wobble.target, 0.0f);
      EXPECT_NEAR(scene.wobble.value, -kPi / 4.0f, 1e-5) << "and to the right";
    }
  });
  EXPECT_NEAR(swing, kPi / 4.0f, 1e-5) << "45 degrees either side";
  EXPECT_NEAR(lowest, -kPi / 4.0f, 1e-5);
  EXPECT_FLOAT_EQ(scene.travel.value, 1.0f);
  EXPECT_DOUBLE_EQ(scene.time, CutsceneWakeUp::END);

  expectSaid(log, {{10.5, BUBBLE, 1}, {13.5, 1}, {15.5, 1}, {19.5, 1}});
  // Both skids panned to the right edge, the second an octave down.
  expectHeard(log, {{3.5, "skid", 1.0, 100, 100},
                    {7.5, "loseClothing"},
                    {10.5, "speechBeep"},
                    {17.5, "skid", 0.5, 100, 100}});
  // Sounds 0 and 3 of the log are the two skids, so each must have gone to its own slot in the
  // scene.
  EXPECT_EQ(log.heard[0].channel, scene.skidChannels[0]);
  EXPECT_EQ(log.heard[3].channel, scene.skidChannels[1]);
}

TEST(CutsceneWakeUp, TheWipeClosesAtTwentyThreeAndAHalfAndTheSkidStopsWhenTheSceneIsSkipped) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneWakeUp scene;
  c.runTo(scene, CutsceneWakeUp::SECOND_SKID);
  ASSERT_EQ(plat::audio::channelIsActive(scene.skidChannels[1]), plat::audio::Active::kPlaying);
  std::unique_ptr<CutsceneWakeUp> skipped = std::make_unique<CutsceneWakeUp>();
  c.runTo(*skipped, CutsceneWakeUp::SECOND_SKID);
  // The handle is copied before the exit, so the check afterwards asks about the same sound
  // whatever the exit does to the scene's field.
  const plat::audio::Handle skid = skipped->skidChannels[1];
  ASSERT_EQ(plat::audio::channelIsActive(skid), plat::audio::Active::kPlaying);
  skipped->onExit(true);
  EXPECT_NE(plat::audio::channelIsActive(skid), plat::audio::Active::kPlaying) << "skipped mid-skid";

  stack.pTransition->target = 0.0f;
  // Music is started by hand because the scene brings none; without it the silence expected at
  // 23.5 s would prove nothing.
  kiv->pKivAudio->playMusic(ContextCutscene::findMusic("musicTheme"));
  c.runTo(scene, 23.4375);
  EXPECT_EQ(stack.pTransition->target, 0.0f);
  c.runTo(scene, 23.5);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr);
  c.runTo(scene, 25.4375);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 25.5);
  EXPECT_TRUE(scene.bFinished);
}
