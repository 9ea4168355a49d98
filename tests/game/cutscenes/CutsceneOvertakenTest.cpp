/*
 * Checks the ship's flight along its path, the placing of the crew's speech bubbles and the
 * engine's sound. The flight is compared with the scene's own path at a share of its length, and
 * the bubbles with offsets from the starship's resting place. Each test builds its own scenes,
 * since a scene that has been run cannot be taken back to an earlier time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneOvertaken.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/SpeechBubble.h"
#include "support/CutsceneClock.h"
#include "support/SceneCues.h"

namespace {

using Vec3 = ContextCutscene::Vec3;

}  // namespace

TEST(CutsceneOvertaken, TheShipFliesItsWholePathInTenSecondsPastTheBobbingStarshipAsTheViewGlidesUp) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneOvertaken scene;
  EXPECT_FLOAT_EQ(scene.ship->thrust.target, 2.0f) << "a flame twice the size";
  EXPECT_FLOAT_EQ(scene.getCamera()->position.y, -7200.0f);
  // At an even pace along the path; the last tick of the flight lands on 10 s.
  for (double t : {0.0625, 5.0, 10.0}) {
    c.runTo(scene, t);
    float heading = 0.0f;
    // The flight starts at 0.001 s and takes ten seconds, so the share is 0.4999 at 5 s and 0.9999
    // at 10 s.
    const Vec3 at = scene.path.evaluateFraction(static_cast<float>((t - 0.001) * 0.1), &heading);
    EXPECT_NEAR(scene.ship->position.x, at.x, 1e-2f) << t;
    EXPECT_NEAR(scene.ship->position.y, at.y, 1e-2f) << t;
    // Cosine and sine are compared in place of the angle, because headings a full turn apart point
    // the same way but differ as numbers.
    EXPECT_NEAR(std::cos(scene.ship->heading), std::cos(heading), 1e-4f) << t;
    EXPECT_NEAR(std::sin(scene.ship->heading), std::sin(heading), 1e-4f) << t;
    EXPECT_NEAR(scene.starship->position.x, 120.0f, 1e-4f);
    EXPECT_NEAR(scene.starship->position.y, 4.0f * std::cos(scene.time), 1e-4f) << "it bobs";
  }
  // The tick at 10 s is the flight's last, a ten-thousandth short of the end, and nothing
  // afterwards moves the ship to 600.
  const Vec3 stopped = scene.ship->position;
  EXPECT_LT(stopped.y, 600.0f) << "short of the path's end";
  c.runTo(scene, 12.0);
  EXPECT_EQ(scene.ship->position.y, stopped.y) << "the path's end only in a tick on 10.001 s";
  EXPECT_NEAR(scene.getCamera()->position.y, 0.0f, 1e-2f) << "the view glided up to the starship";

  c.runTo(scene, 37.001);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  c.runTo(scene, 38.9375);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 39.001);
  EXPECT_TRUE(scene.bFinished);
}

TEST(CutsceneOvertaken, TheCrewSpeakFromBesideTheStarshipsRestingPlaceMirroredOnTheLeftNeverByTheHero) {
  CutsceneClock c;
  CutsceneOvertaken scene;
  struct Line {
    double at;
    // An offset from the starship's resting place at (120, 0), not a position in the scene: -50,
    // 45 puts the bubble at 70, 45.
    float x, y;
    int lines;
  };
  const std::vector<Line> crew = {{10.001, -50, 45, 2}, {14.001, -50, 45, 2}, {17.001, 10, 40, 1},
                                  {20.001, -50, 45, 1}, {23.001, 80, -10, 3}, {26.001, -50, 45, 2},
                                  {29.001, 10, 40, 1},  {32.001, -50, 45, 3}};
  std::vector<SpokenCue> cues;
  for (const Line& l : crew) cues.push_back({l.at, 0, l.lines});
  expectSpokenOnCue(c, scene, cues, *scene.layer);

  // Every bubble of the scene, in the order they were said, even those that have gone.
  CutsceneOvertaken again;
  for (const Line& l : crew) {
    c.runTo(again, l.at);
    // New bubbles are added at the end of the layer, so the last one found is the line just
    // spoken, even while older ones remain.
    SpeechBubble* said = childrenOf<SpeechBubble>(*again.layer).back();
    EXPECT_FLOAT_EQ(said->position.x, 120.0f + l.x) << l.at;
    EXPECT_FLOAT_EQ(said->position.y, l.y) << "not where the bobbing put the starship, at " << l.at;
    // The sign of the offset decides the side: bubbles left of the starship are mirrored by a
    // negative x scale.
    EXPECT_FLOAT_EQ(said->scale.x, l.x < 0 ? -1.0f : 1.0f) << l.at;
  }
}

TEST(CutsceneOvertaken, TheEngineRoarsFromOneSecondAndASkipSilencesIt) {
  CutsceneClock c;
  CutsceneOvertaken scene;
  c.runTo(scene, 0.9375);
  // The channel number stays 0 until the roar starts.
  EXPECT_EQ(scene.engineChannel, 0u);
  c.runTo(scene, 1.001);
  EXPECT_EQ(plat::audio::channelIsActive(scene.engineChannel), plat::audio::Active::kPlaying) << "the engine";
  // The channel is read again after the exit, so the scene must keep its number and not reset it
  // when it stops the sound.
  scene.onExit(true);
  EXPECT_EQ(plat::audio::channelIsActive(scene.engineChannel), plat::audio::Active::kStopped) << "skipped";
}
