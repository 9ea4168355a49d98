/*
 * Checks a reveal in which a ship meets a huge star: the opening layout, the break in the music
 * with its needle scratch, the moves of the star's loose part, and the boss that grows out of it.
 * Each test makes its own scene and runs it forward to the cues, looking one tick before and on
 * the tick where exact timing matters. The last test stays with one scene to its finish, because
 * the boss's path depends on where the star and the ship stand by then.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/KivAudio.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneZelmStarReveal.h"
#include "game/cutscenes/PropIntroBoss.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/cutscenes/PropZelmStar.h"
#include "game/frontend/AnimatedText.h"
#include "game/weapons/EffectSun.h"
#include "game/weapons/SpeechBubble.h"
#include "platform/Audio.h"
#include "support/CutsceneClock.h"

namespace {

namespace audio = plat::audio;
using Vec3 = ContextCutscene::Vec3;

// The loose part's target from t on, after the tick that lands on t.
Vec3 partTargetAt(CutsceneClock& c, CutsceneZelmStarReveal& scene, double t) {
  // The scene is moved forward to t as a side effect, so calls on one scene must come in ascending
  // time.
  c.runTo(scene, t);
  return scene.star->partOffset.target;
}

}  // namespace

TEST(CutsceneZelmStarReveal, TheStarTheSignTheShipAndTheSunStandWhereTheSceneOpens) {
  CutsceneClock c;
  CutsceneZelmStarReveal scene;
  EXPECT_FLOAT_EQ(scene.star->position.x, -1800.0f);
  EXPECT_FLOAT_EQ(scene.star->scale.x, -1.0f) << "mirrored";
  EXPECT_FLOAT_EQ(scene.ship->heading, kPi);
  EXPECT_EQ(scene.actor, scene.ship);
  // The sun is found as the sibling right after the ship, so inserting anything between them in
  // the layer breaks this test.
  auto* sun = dynamic_cast<EffectSun*>(scene.ship->nextSibling());
  ASSERT_NE(sun, nullptr);
  EXPECT_FLOAT_EQ(sun->scale.x, 2.0f);
  EXPECT_FLOAT_EQ(scene.getCamera()->position.x, -400.0f);
  // The scene's time in seconds serves directly as an angle in radians: at 0.5 s the height is
  // -150 + 4 * 0.878, about -146.5, and at 3.25 s about -154.
  for (double t : {0.5, 2.0, 3.25}) {
    c.runTo(scene, t);
    EXPECT_FLOAT_EQ(scene.sign->position.x, -1640.0f);
    EXPECT_NEAR(scene.sign->position.y, -150.0f + 4.0f * std::cos(t), 1e-4f) << "it bobs, at " << t;
  }
}

TEST(CutsceneZelmStarReveal, TheMusicStopsWithAScratchAtFourAndTheStarsThemeStartsAtTen) {
  CutsceneClock c;
  CutsceneZelmStarReveal scene;
  kiv->pKivAudio->playMusic(ContextCutscene::findMusic("musicTheme"));  // the stack's, from the galaxy map
  scene.onEnter(1);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicTheme")) << "kept";

  c.runTo(scene, 1.0);
  EXPECT_FLOAT_EQ(scene.ship->position.x, 0.0f);
  EXPECT_FLOAT_EQ(scene.ship->position.y, 70.0f);
  c.runTo(scene, 3.0);
  EXPECT_FLOAT_EQ(scene.ship->thrust.target, 0.25f);
  EXPECT_FLOAT_EQ(scene.ship->thrust.speed, 0.5f);
  c.runTo(scene, 3.9375);
  EXPECT_NE(kiv->pKivAudio->pCurrentMusic, nullptr);
  // A channel of 0 means that the scratch hasn't been started yet.
  EXPECT_EQ(scene.scratchChannel, 0u);
  c.runTo(scene, 4.0);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr) << "faded out";
  EXPECT_EQ(audio::channelIsActive(scene.scratchChannel), audio::Active::kPlaying) << "needle scratch";
  c.runTo(scene, 9.9375);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr) << "silent until 10 s";
  EXPECT_TRUE(childrenOf<SpeechBubble>(*scene.layer).empty());
  c.runTo(scene, 10.0);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicZelm"));
  std::vector<SpeechBubble*> said = childrenOf<SpeechBubble>(*scene.layer);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_FLOAT_EQ(said[0]->scale.x, 1.0f) << "not flipped";
  // The bubble is compared with the ship's place on the same tick, so the test doesn't depend on
  // where the ship has drifted by 10 s.
  EXPECT_NEAR(said[0]->position.x, scene.ship->position.x + 20.0f, 1e-3f);

  // A skip ends the scene's sounds.
  CutsceneZelmStarReveal skipped;
  // One tick after its start the scratch is still sounding, which gives the exit something to
  // stop.
  c.runTo(skipped, 4.0625);
  ASSERT_EQ(audio::channelIsActive(skipped.scratchChannel), audio::Active::kPlaying);
  skipped.onExit(true);
  EXPECT_EQ(audio::channelIsActive(skipped.scratchChannel), audio::Active::kStopped);
}

TEST(CutsceneZelmStarReveal, ThePartSlidesOnCueAndTheBossGrowsOutOfTheStarToFullSizeAtTheEnd) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneZelmStarReveal scene;
  const Vec3 in{-30, 55, 0}, out{-46, -75, 0}, aside{55, 57, 0};
  struct Cue {
    double at;
    Vec3 target;
  };
  // Neighbouring rows always name different places, so the old target can be told from the new one
  // a tick before each cue. A repeated place would make the first check fail.
  for (const Cue& cue : {Cue{13.0, in}, Cue{15.0, out}, Cue{15.75, in}, Cue{20.25, aside}, Cue{25.25, in},
                         Cue{30.25, out}, Cue{34.25, in}}) {
    const Vec3 before = partTargetAt(c, scene, cue.at - CutsceneClock::STEP);
    // One differing coordinate is enough to count as not there yet, which matters because the
    // places need to differ in just one of them.
    EXPECT_FALSE(before.x == cue.target.x && before.y == cue.target.y) << "not yet at " << cue.at;
    const Vec3 after = partTargetAt(c, scene, cue.at);
    EXPECT_FLOAT_EQ(after.x, cue.target.x) << cue.at;
    EXPECT_FLOAT_EQ(after.y, cue.target.y) << cue.at;
    if (cue.at == 20.25) {
      EXPECT_NE(scene.narratorLines[0]->text.find('\x99'), std::string::npos) << "trademark";
    }
    // The boss must be absent after every cue but the last: it comes on the same tick as the
    // part's final slide, at 34.25 s.
    if (cue.at < 34.25) {
      EXPECT_EQ(scene.boss, nullptr);
    }
  }

  ASSERT_NE(scene.boss, nullptr);
  EXPECT_EQ(scene.boss->baseScale, 0.0f) << "invisible when it comes";
  EXPECT_FLOAT_EQ(scene.boss->rotation.z, -kPi / 8.0f);
  // The start is the star's place plus a fixed offset, taken on the tick on which the boss comes.
  const Vec3 from = scene.star->position + Vec3{113, -16, 0};
  // Half-way at 40.25 s and complete at 45.25 s means a move of 10 s that begins at 35.25 s, one
  // second after the boss appears. Place and scale share this progress but are eased differently,
  // so each has its own expected value.
  c.runTo(scene, 40.25);
  const Vec3 to = scene.ship->position - Vec3{50, 0, 0};
  const Vec3 mid = interpolateVector(from, to, 0.5f, 4);
  EXPECT_NEAR(scene.boss->basePosition.x, mid.x, 1e-3f);
  EXPECT_NEAR(scene.boss->basePosition.y, mid.y, 1e-3f);
  EXPECT_FLOAT_EQ(scene.boss->baseScale, 0.75f) << "1 - (1 - 1/2)^2";

  stack.pTransition->target = 0.0f;
  c.runTo(scene, 43.25);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  c.runTo(scene, 45.1875);
  EXPECT_FALSE(scene.bFinished);
  // One tick before the end the progress is 9.9375 / 10, and 1 - 0.00625 * 0.00625 is still just
  // under 1. Full size on the next tick shows that the boss is also updated on the tick that
  // finishes the scene.
  EXPECT_LT(scene.boss->baseScale, 1.0f);
  c.runTo(scene, 45.25);
  EXPECT_TRUE(scene.bFinished);
  EXPECT_FLOAT_EQ(scene.boss->baseScale, 1.0f) << "full size as the scene finishes";
  EXPECT_NEAR(scene.boss->basePosition.x, to.x, 1e-3f) << "in front of the ship";
  EXPECT_NEAR(scene.boss->basePosition.y, to.y, 1e-3f);
}
