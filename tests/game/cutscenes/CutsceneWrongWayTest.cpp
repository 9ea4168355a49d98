/*
 * Takes a scene through a black hole's opening, the ship's tumbling flight out of it and its two
 * later flights across the view, with a rumble that fades in and out alongside. The scene's clock
 * sets off the cues, and the test moves the audio on by explicit amounts to measure the fades.
 * Expected places are worked out from the easing formulas rather than read from the scene. A
 * second test checks the spoken cues, a skip while the rumble sounds and one special character.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/KivAudio.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneWrongWay.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/EffectBlackHole.h"
#include "support/CutsceneClock.h"
#include "support/SceneCues.h"

namespace audio = plat::audio;

TEST(CutsceneWrongWay, TheHoleOpensWithARumbleAndThrowsTheShipOutTumblingToFaceRight) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneWrongWay scene;
  EXPECT_EQ(scene.music, nullptr) << "the far side's theme plays on";
  c.runTo(scene, 2.9375);
  EXPECT_EQ(scene.blackHole, nullptr);
  EXPECT_EQ(scene.rumble, nullptr);
  c.runTo(scene, 3.0);
  ASSERT_NE(scene.blackHole, nullptr);
  ASSERT_NE(scene.rumble, nullptr);
  EXPECT_NEAR(pitchOf(*scene.rumble), 0.5, 1e-3);
  EXPECT_EQ(volumeOf(*scene.rumble), 0.0) << "it fades in";
  EXPECT_TRUE(isPlaying(*scene.rumble));
  // Here 22050 frames are one second of sound. Half a second gives half volume, and the further
  // full second carries it past the end of the one-second fade, so the volume must then be exactly
  // 1.
  audio::test::advance(22050 / 2);
  EXPECT_NEAR(volumeOf(*scene.rumble), 0.5, 0.02) << "half-way up after half a second";
  audio::test::advance(22050);
  EXPECT_EQ(volumeOf(*scene.rumble), 1.0);

  c.runTo(scene, 5.9375);
  EXPECT_EQ(scene.actor, nullptr) << "nobody speaks before 6 s";
  c.runTo(scene, 6.0);
  ASSERT_NE(scene.ship, nullptr);
  EXPECT_EQ(scene.actor, scene.ship);
  EXPECT_FLOAT_EQ(scene.ship->thrust.value, 0.25f);
  struct Sample {
    double t;
    float x, scale;
  };
  // p = (t - 6) / 5 eased out: 1 - (1 - p)^2.
  for (const Sample& s : {Sample{8.5, 600.0f, 0.75f}, Sample{11.0, 800.0f, 1.0f}}) {
    // At 8.5 s p is 0.5 and the eased value 0.75, giving x = 0.75 * 800 = 600 and a scale of 0.75.
    // At 11 s p is 1, giving 800 and full size.
    c.runTo(scene, s.t);
    EXPECT_NEAR(scene.ship->position.x, s.x, 1e-2f) << s.t;
    EXPECT_NEAR(scene.ship->scale.x, s.scale, 1e-5f) << s.t;
  }
  // The ship has been tumbling, so its heading may include whole turns. The cosine is 1 for facing
  // right whatever their number, and -1 for facing left.
  EXPECT_NEAR(std::cos(scene.ship->heading), 1.0f, 1e-6f) << "facing right at 11 s";
  EXPECT_NEAR(scene.getCamera()->position.x, 800.0f, 1.0f) << "the view followed";
  // Both the scene's pointer and the layer are checked, as clearing the pointer alone would leave
  // the hole on view.
  EXPECT_EQ(scene.blackHole, nullptr);
  EXPECT_TRUE(childrenOf<EffectBlackHole>(*scene.layer).empty()) << "the hole is gone";
  audio::test::advance(22050 / 2);
  EXPECT_TRUE(isPlaying(*scene.rumble)) << "fading out";
  EXPECT_LT(volumeOf(*scene.rumble), 0.6);
  audio::test::advance(22050);
  EXPECT_FALSE(isPlaying(*scene.rumble)) << "faded out and stopped";

  // Off to the right, the wrong way, and back across the view to the left.
  struct Leg {
    double t;
    float x, cosHeading;
  };
  // Each leg leaves the ship where its last tick before the end put it.
  const float out = 2.9375f / 3.0f, back = 1.9375f / 2.0f;
  // Both legs start slowly, by the square of the progress. At 46.5 s, half-way through three
  // seconds, x is 800 + 800 * 0.25 = 1000. The last tick of that leg has progress 2.9375 / 3, so
  // the ship rests at about 1567, not 1600; the way back likewise ends at about 98 instead of 0.
  for (const Leg& l :
       {Leg{46.5, 800.0f + 800.0f * 0.25f, 1.0f}, Leg{50.0, 800.0f + 800.0f * out * out, 1.0f},
        Leg{52.0, 1600.0f - 1600.0f * 0.25f, -1.0f}, Leg{55.0, 1600.0f * (1.0f - back * back), -1.0f}}) {
    c.runTo(scene, l.t);
    EXPECT_NEAR(scene.ship->position.x, l.x, 1e-2f) << l.t;
    EXPECT_NEAR(std::cos(scene.ship->heading), l.cosHeading, 1e-5f) << l.t;
  }
  EXPECT_FLOAT_EQ(scene.ship->thrust.target, 1.0f);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  c.runTo(scene, 55.9375);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 56.0);
  EXPECT_TRUE(scene.bFinished);
}

TEST(CutsceneWrongWay, TheNarratorAndTheHeroSpeakOnCueAndASkipSilencesTheRumble) {
  CutsceneClock c;
  CutsceneWrongWay scene;
  expectSpokenOnCue(c, scene,
                    {{11.0, 2, 0},
                     {11.0, 1, 0},
                     {15.0, 1, 0},
                     {19.0, 0, 1},
                     {22.0, 1, 0},
                     {25.0, 1, 0},
                     {29.0, 2, 0},
                     {29.0, 1, 0},
                     {34.0, 2, 0},
                     {34.0, 1, 0},
                     {39.0, 0, 1},
                     {41.0, 0, 1},
                     {43.0, 0, 1},
                     {47.0, 1, 0}},
                    *scene.layer);

  CutsceneWrongWay skipped;
  c.runTo(skipped, 4.0);
  // Four seconds lies after the rumble's start at 3 s and before its fade-out, so a sound is there
  // to be cut off. The handle is copied first to ask about the same sound after the exit.
  const audio::Handle rumble = skipped.rumble->channel;
  ASSERT_EQ(audio::channelIsActive(rumble), audio::Active::kPlaying);
  skipped.onExit(true);
  EXPECT_EQ(audio::channelIsActive(rumble), audio::Active::kStopped);

  CutsceneWrongWay reminded;
  c.runTo(reminded, 25.0);
  // The sign is searched for as the single byte 0x99, its code in Windows-1252. Text stored as
  // UTF-8 would encode it in other bytes and fail here.
  EXPECT_NE(reminded.narratorLines[0]->text.find('\x99'), std::string::npos) << "the trademark sign";
}
