/*
 * Checks the victory scene by sampling it at chosen times: where the ship, the core and the view
 * are, what each blast throws out, what is said and heard, and how it ends. The first test keeps
 * two copies of the scene, one for the positions and the ending, the other for shakes, blasts,
 * music and throttle, and moves each forward through its own ascending times. The later tests play
 * a fresh scene into a log and compare that with the expected lines and sounds, or skip it in the
 * middle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneVictory.h"
#include "game/cutscenes/PropSpaceBurger.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/cutscenes/PropZelmCore.h"
#include "game/weapons/EffectPuff.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSpark.h"
#include "game/weapons/EffectSparks.h"
#include "game/weapons/EffectSun.h"
#include "support/SceneLog.h"

using namespace scenelog;
using Vec3 = ContextCutscene::Vec3;

namespace {

// Expected places come from the engine's own interpolation, so the tables below test the end
// points, the progress and the easing chosen by the scene, not the shape of the curves themselves.
Vec3 blend(const Vec3& from, const Vec3& to, double p, int easing) {
  return interpolateVector(from, to, static_cast<float>(p), easing);
}

// The smoke and sparks put into the layer before the ship, in their order.
std::vector<KivBase*> blastsBefore(const ContextCutscene& scene, const KivBase* ship) {
  // The ship must be a direct child of the scene's layer, since reaching it is what ends the walk.
  // Other kinds of children are passed over, and the order found is the order of the siblings.
  std::vector<KivBase*> found;
  for (KivBase* k = scene.layer->firstChild(); k != ship; k = k->nextSibling())
    if (dynamic_cast<EffectSmoke*>(k) != nullptr || dynamic_cast<EffectSparks*>(k) != nullptr)
      found.push_back(k);
  return found;
}

}  // namespace

TEST(CutsceneVictory, TheCoreFleesTheBlastsThrowTheShipOutAndTheReplayShowsItAtHalfSpeed) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneVictory scene;
  PropSpaceship* ship = scene.ship;
  PropZelmCore* core = scene.core;
  CameraSequence* camera = scene.getCamera();
  EXPECT_EQ(scene.music, nullptr) << "the last stage's music plays on";
  EXPECT_EQ(scene.actor, ship);
  EXPECT_FLOAT_EQ(ship->heading, kPi);
  EXPECT_FLOAT_EQ(ship->thrust.target, 2.0f);
  EXPECT_FLOAT_EQ(camera->position.x, 1600.0f);
  std::vector<EffectSun*> sun = childrenOf<EffectSun>(*scene.layer);
  ASSERT_EQ(sun.size(), 1u);
  EXPECT_FLOAT_EQ(sun[0]->position.x, -400.0f);
  EXPECT_FLOAT_EQ(sun[0]->scale.x, 2.0f);
  // The Earth 100 nearer the viewer, its centre on the bottom edge of the view at its depth.
  EXPECT_EQ(scene.earth->skin, kiv->pResourceManager->get<Skin>("earth:0"));
  EXPECT_FLOAT_EQ(scene.earth->position.x, 4000.0f);
  EXPECT_FLOAT_EQ(scene.earth->position.y, -225.0f);
  EXPECT_FLOAT_EQ(scene.earth->position.z, -100.0f);
  EXPECT_FLOAT_EQ(scene.burger->position.x, 4900.0f);
  EXPECT_EQ(scene.burger->nextSibling(), scene.earth) << "the Earth drawn last";

  // Rows must ascend in time. The fractions are elapsed time over the length of a move: the core
  // leaves 200 at 15 s and takes 4 s, so 17 s gives 2/4 = 0.5 and 18 s gives 3/4 = 0.75. The
  // ship's first flight is half done at 30 s, 2 s after the blast at 28 s; the replay needs 4 s
  // from 34 s to reach the same point, which is the half speed.
  const struct {
    double t;
    Vec3 ship, core;
  } place[] = {
      {8.9375, {-1600, 0, 0}, {-1600, 0, 0}},  // both wait off-screen
      {9.0, {-1600, 0, 0}, {1000, 0, 0}},      // the core jumps to 2.5 half-widths
      {11.0, {-1600, 0, 0}, blend({1000, 0, 0}, {200, 0, 0}, 0.5, 2)},
      {15.0, {-1600, 0, 0}, {200, 0, 0}},
      {17.0, {800, 0, 0}, blend({200, 0, 0}, {-1000, 0, 0}, 0.5, 1)},
      {18.0, {0, 0, 0}, blend({200, 0, 0}, {-1000, 0, 0}, 0.75, 1)},
      {30.0, blend({-600, 0, 0}, {1600, 0, 0}, 0.5, 2), {}},
      {34.0, {-600, 0, 0}, {}},
      {38.0, blend({-600, 0, 0}, {1600, 0, 0}, 0.5, 2), {}},  // the replay: where it was at 30 s
      {59.0, blend({1600, 0, 0}, {4000, 0, 0}, 0.5, 5), {}},
      {67.0, {4000, 0, 0}, {}},  // the blend is full at 67 s
      {70.9375, {4000, 0, 0}, {}},
      {76.0, blend({4000, 0, 0}, {4725, -50, 0}, 0.5, 5), {}},
  };
  for (const auto& p : place) {
    c.runTo(scene, p.t);
    EXPECT_NEAR(ship->position.x, p.ship.x, 1e-2f) << p.t;
    EXPECT_NEAR(ship->position.y, p.ship.y, 1e-2f) << p.t;
    // The later rows leave the core's place empty, so it is compared up to 18 s and the zeros
    // there mean nothing.
    if (p.t <= 18.0) {
      EXPECT_NEAR(core->position.x, p.core.x, 1e-2f) << p.t;
    }
    if (p.t == 9.0) {
      EXPECT_NEAR(camera->position.x, 200.0f, 0.5f) << "the view has come round to the left";
      EXPECT_FLOAT_EQ(core->wobble, 1.0f - 1.0f / 64.0f) << "set, then one tick of decay";
      EXPECT_FLOAT_EQ(core->spin.target, kPi);
      EXPECT_FLOAT_EQ(core->spin.speed, 0.25f);
    } else if (p.t == 18.0) {
      EXPECT_FLOAT_EQ(ship->heading, kPi) << "racing left after the core";
    }
  }

  // 25 s: the ship turns; 25, 26 and 28 s: ever harder shakes; 28 and 34 s: the blasts.
  CutsceneVictory blasts;
  // A second scene is needed here because the first already stands at 76 s, past all four shakes.
  const struct {
    double t, amplitude, duration;
  } shakes[] = {{25.0, 0.03, 0.5}, {26.0, 0.08, 1.0}, {28.0, 0.13, 1.5}, {34.0, 0.13, 3.0}};
  for (const auto& s : shakes) {
    c.runTo(blasts, s.t - CutsceneClock::STEP);
    // No two rows share a duration, so one tick before its cue the camera must still hold another
    // value. The amplitude couldn't show this, being 0.13 at both 28 s and 34 s.
    EXPECT_NE(blasts.getCamera()->shakeDuration, s.duration) << s.t;
    c.runTo(blasts, s.t);
    EXPECT_EQ(blasts.getCamera()->shakeAmplitude, s.amplitude) << s.t;
    EXPECT_EQ(blasts.getCamera()->shakeDuration, s.duration) << s.t;
    if (s.t == 25.0) {
      EXPECT_FLOAT_EQ(blasts.ship->heading, 0.0f);
    }
    // The shakes at 25 s and 26 s are checked for the camera alone; the fans are looked for from
    // 28 s on.
    if (s.t < 28.0) continue;
    // In the replay every rate is half that of the first blast: puffs 0.125 to 0.25 instead of
    // 0.25 to 0.5, sparks 0.2 instead of 0.4.
    const bool replay = s.t == 34.0;
    std::vector<KivBase*> fans = blastsBefore(blasts, blasts.ship);
    // The first blasts have died away by the replay.
    ASSERT_EQ(fans.size(), 6u) << "three fans of smoke and sparks each, behind the ship";
    for (size_t i = 0; i < fans.size(); ++i) {
      // Smoke and sparks alternate, so entries 0 and 1 belong to fan 0, 2 and 3 to fan 1, 4 and 5
      // to fan 2. Taking 1 from the fan number gives -1, 0 and 1, hence directions of -22.5, 0 and
      // 22.5 degrees and starting heights of -75, 0 and 75.
      const int fan = static_cast<int>(i) / 2;
      const float a = static_cast<float>(fan - 1) * kPi / 8.0f;
      if (i % 2 == 0) {
        auto* smoke = dynamic_cast<EffectSmoke*>(fans[i]);
        ASSERT_NE(smoke, nullptr) << i;
        std::vector<EffectPuff*> puffs = childrenOf<EffectPuff>(*smoke);
        ASSERT_EQ(puffs.size(), 20u);
        for (EffectPuff* puff : puffs) {
          EXPECT_FLOAT_EQ(puff->start.x, -240.0f);
          EXPECT_FLOAT_EQ(puff->start.y, static_cast<float>(fan - 1) * 75.0f);
          EXPECT_GE(puff->rate, replay ? 0.125 : 0.25);
          EXPECT_LT(puff->rate, replay ? 0.25 : 0.5);
          // Out along the fan, at most 800 from the point (less towards its edges).
          const float dx = puff->end.x - puff->start.x, dy = puff->end.y - puff->start.y;
          // The remainder brings the difference of the two angles into the range from -pi to pi,
          // so it is measured the short way round. A puff may stray 45 degrees to either side of
          // its fan's direction, plus a little for rounding.
          EXPECT_LE(std::abs(std::remainder(std::atan2(dy, dx) - a, 2.0 * kPi)), kPi / 4.0f + 1e-3f);
          EXPECT_LE(std::hypot(dx, dy), 800.0f + 1e-2f);
        }
      } else {
        auto* sparks = dynamic_cast<EffectSparks*>(fans[i]);
        ASSERT_NE(sparks, nullptr) << i;
        EXPECT_FLOAT_EQ(sparks->flashSize, 10.0f);
        std::vector<EffectSpark*> each = childrenOf<EffectSpark>(*sparks);
        ASSERT_EQ(each.size(), 20u);
        for (EffectSpark* spark : each) EXPECT_EQ(spark->rate, replay ? 0.2 : 0.4);
      }
    }
  }

  // The winning tune starts in the middle of the scene.
  kiv->pKivAudio->playMusic(ContextCutscene::findMusic("musicBossFight"));
  // With the boss theme put on just before, a winning tune that starts too early shows up as a
  // change at this stop.
  c.runTo(blasts, 35.9375);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicBossFight"));
  c.runTo(blasts, 36.0);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicWinNoLoop"));

  const struct {
    double t;
    float thrust, speed;
  } throttle[] = {{38, 0.25f, 0.25f}, {51, 1, 4}, {64, 0.25f, 0.25f}, {74, 1, 4}, {76, 0.25f, 1}};
  // Both the target and the speed of the change are compared, as the cues at 64 s and 76 s set the
  // same target and differ in speed alone: 0.25 against 1.
  for (const auto& th : throttle) {
    c.runTo(blasts, th.t);
    EXPECT_FLOAT_EQ(blasts.ship->thrust.target, th.thrust) << th.t;
    EXPECT_FLOAT_EQ(blasts.ship->thrust.speed, th.speed) << th.t;
  }
  const struct {
    double t;
    float x;
  } view[] = {{80.0, 4800}, {104.0625, 5600}};
  // The first scene goes on from 76 s, where the table of places left it.
  for (const auto& v : view) {
    c.runTo(scene, v.t);
    EXPECT_NEAR(camera->position.x, v.x, 0.5f) << v.t;
  }
  // Cleared before the last stretch, so that finding 0 after the scene has finished shows that it
  // set no wipe of its own.
  stack.pTransition->target = 0.0f;
  c.runTo(scene, 123.4375);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 123.5);
  EXPECT_TRUE(scene.bFinished);
  EXPECT_EQ(stack.pTransition->target, 0.0f) << "no wipe: the credits follow at once";
}

// The scene is played through once, and the same log is then compared for speech and for sound.
// Changing the time of a spoken cue marked BUBBLE or FLIPPED means changing its beep in the list
// of sounds too.
TEST(CutsceneVictory, TheOrderGoesOnInFiveBeepsEachFainterOnAChannelOfItsOwn) {
  CutsceneClock c;
  CutsceneVictory scene;
  const Log log = play(c, scene);
  expectSaid(log, {{12, FLIPPED, 2},
                   {19, 1},
                   {19, 2},
                   {19, 3},
                   {32, 1, 1, "- INSTANT REPLAY -"},
                   {42, 1},
                   {47, BUBBLE, 1},
                   {49, BUBBLE, 1},
                   {52, 1},
                   {56, 1},
                   {60, 2},
                   {60, 3},
                   {64, 1},
                   {68, BUBBLE, 1},
                   {71, BUBBLE, 1},
                   {80, FLIPPED, 1},
                   {82, FLIPPED, 4},
                   {86, FLIPPED, 2},
                   {89, FLIPPED, 3},
                   {92, FLIPPED, 1},
                   {94, FLIPPED, 1},
                   {95.75, FLIPPED, 1},
                   {97.25, FLIPPED, 1},
                   {105.5, 1},
                   {105.5, 2},
                   {110.5, 1},
                   {110.5, 2},
                   {117.5, 1}});
  // The boom has one playback slot: of the three in a tick one sounds.
  std::vector<Heard> heard = {{9, "zelmBubble"},         {12, "speechBeep"},      {15, "zelmBubble"},
                              {25, "explosionSmall"},    {26, "explosionMedium"}, {28, "explosionBoss"},
                              {34, "explosionBoss", 0.5}};
  // These are the times of the BUBBLE and FLIPPED lines from 47 s on, plus 98.5 s, a beep with no
  // line of its own that leads into the fading ones.
  for (double t : {47.0, 49.0, 68.0, 71.0, 80.0, 82.0, 86.0, 89.0, 92.0, 94.0, 95.75, 97.25, 98.5})
    heard.push_back({t, "speechBeep"});
  // 0.75 down to 0.0625, as the mixer keeps whole hundredths.
  const int fading[] = {75, 50, 25, 12, 6};
  // The fading beeps come one second apart, from 99.5 s to 103.5 s. Whole hundredths turn 0.125
  // into 12 and 0.0625 into 6.
  for (int i = 0; i < 5; ++i) heard.push_back({99.5 + i, "speechBeep", 1.0, fading[i]});
  expectHeard(log, heard);
  // The log should hold 7 + 13 + 5 = 25 sounds, so i runs from 19 to 23 and compares five
  // neighbouring pairs, beginning with the beep at 98.5 s and the first faded one.
  for (size_t i = log.heard.size() - 6; i + 1 < log.heard.size(); ++i)
    EXPECT_NE(log.heard[i].channel, log.heard[i + 1].channel) << "a fresh channel for each beep";
}

TEST(CutsceneVictory, EverySoundItStartedStopsWhenTheSceneIsSkipped) {
  CutsceneClock c;
  CutsceneVictory scene;
  const Log log = play(c, scene, 34.0);
  ASSERT_EQ(log.heard.size(), 7u);
  // The boom at 34 s must still be sounding here, or the stop checked after the exit would prove
  // nothing.
  ASSERT_EQ(plat::audio::channelIsActive(log.heard.back().channel), plat::audio::Active::kPlaying);
  scene.onExit(true);
  expectAllStopped(log);
  for (const auto& started : scene.soundsStarted()) EXPECT_EQ(started->channel, plat::audio::Handle{0}) << "lets go of its slot";
}
