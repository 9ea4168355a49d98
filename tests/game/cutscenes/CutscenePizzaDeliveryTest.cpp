/*
 * Plays the pizza delivery scene on a simulated clock and reads its props, sound channels and
 * camera at the cue times. The checks go forward through one scene, each starting from the state
 * the last one left, so they stand in rising order of time. Most cues are sampled just before and
 * at their moment, which pins down both that something happened and when. The detail setting is
 * swapped in for a test through an object whose lifetime brackets the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/SavedOptions.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutscenePizzaDelivery.h"
#include "game/cutscenes/PropFlyingSaucer.h"
#include "game/cutscenes/PropZelmBeam.h"
#include "game/cutscenes/PropZelmStar.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"
#include "support/CutsceneClock.h"
#include "support/SceneCues.h"

namespace {

using Vec3 = ContextCutscene::Vec3;

// The graphics detail setting for the test's length.
class Detail {
 public:
  // Hands SavedOptions pointers to this object's own fields, so the object must outlive whatever
  // reads the options. The tests declare it before the scene, and C++ then destroys the scene
  // first.
  explicit Detail(int32_t detail) : level(detail) { SavedOptions::link(&level, &fps, &rate); }
  // Takes the pointers back before the fields go, otherwise SavedOptions would be left pointing at
  // a dead stack object.
  ~Detail() { SavedOptions::link(nullptr, nullptr, nullptr); }

 private:
  int32_t level;
  bool fps = false;
  int32_t rate = 0;
};

}  // namespace

TEST(CutscenePizzaDelivery, TheSaucerGlidesInIsAnsweredWithFiveRisingBeamsAndIsShotDownWithThemGoneAtOnce) {
  CutsceneClock c;
  ContextManager stack;
  Detail high(1);
  CutscenePizzaDelivery scene;
  EXPECT_EQ(scene.music, nullptr);
  EXPECT_FLOAT_EQ(scene.star->position.x, 1800.0f);
  EXPECT_FLOAT_EQ(scene.sign->scale.x, -1.0f);
  c.runTo(scene, 10.0);
  EXPECT_FLOAT_EQ(scene.sign->position.x, 1640.0f);
  EXPECT_NEAR(scene.sign->position.y, -225.0f + 4.0f * std::cos(10.0f), 1e-4f) << "it bobs";

  // The pair of times is a sixteenth of a second apart: no saucer at 19.9375, one at 20. Together
  // they fix the cue to that last step.
  c.runTo(scene, 19.9375);
  EXPECT_EQ(scene.saucer, nullptr);
  c.runTo(scene, 20.0);
  ASSERT_NE(scene.saucer, nullptr);
  EXPECT_EQ(scene.saucer->pOwner, scene.group);
  EXPECT_FLOAT_EQ(scene.saucer->position.x, 1100.0f);
  EXPECT_NEAR(scene.getCamera()->position.x, 1600.0f, 1e-2f) << "the camera reached the star";
  c.runTo(scene, 25.0);
  EXPECT_FLOAT_EQ(scene.saucer->position.x, 1640.0f) << "the glide includes its end";
  EXPECT_FLOAT_EQ(scene.saucer->position.y, -100.0f);

  c.runTo(scene, 30.0);
  EXPECT_FLOAT_EQ(scene.star->partOffset.target.x, -30.0f);
  c.runTo(scene, 30.9375);
  // Copied by value just before the cue, because the next runTo moves the part on. The new move
  // has to start from this point, or the part would jump when its target changes at 31.
  const Vec3 partAt31 = scene.star->partOffset.value;
  c.runTo(scene, 31.0);
  EXPECT_FLOAT_EQ(scene.star->partOffset.target.y, -75.0f);
  EXPECT_FLOAT_EQ(scene.star->partOffset.start.x, partAt31.x) << "from where the part was";
  EXPECT_FLOAT_EQ(scene.star->partOffset.start.y, partAt31.y);

  struct Beam {
    double at;
    float dx, dy;
    double pitch;
  };
  // The offsets are from the star at x 1800, so the first beam starts at 1800 - 115 = 1685, while
  // every beam ends at x 1600. The pitch climbs by 0.1 with each beam.
  for (const Beam& b : {Beam{42.3, -115, 115, 0.5}, Beam{43.3, -103, 44, 0.6}, Beam{44.3, -42, 166, 0.7},
                        Beam{45.3, -11, 50, 0.8}, Beam{46.3, 25, 130, 0.9}}) {
    c.runTo(scene, b.at);
    std::vector<PropZelmBeam*> beams = childrenOf<PropZelmBeam>(*scene.group);
    // Guards the back() calls below, which take the last child found as the beam just fired.
    ASSERT_FALSE(beams.empty());
    EXPECT_FLOAT_EQ(beams.back()->startFlare->position.x, 1800.0f + b.dx) << b.at;
    EXPECT_FLOAT_EQ(beams.back()->startFlare->position.y, b.dy) << b.at;
    EXPECT_FLOAT_EQ(beams.back()->endFlare->position.x, 1600.0f) << b.at;
    EXPECT_NEAR(pitchOf(*scene.beamSound), b.pitch, 1e-3) << b.at;
    EXPECT_TRUE(isPlaying(*scene.beamSound));
  }
  EXPECT_EQ(childrenOf<PropZelmBeam>(*scene.group).size(), 5u);
  EXPECT_LT(scene.saucer->position.x, 1640.0f) << "trying to get away";

  // The sixth beam comes a second after the fifth, and the same tick brings the explosion, the
  // smoke, the sparks and the camera shake.
  c.runTo(scene, 47.3);
  EXPECT_EQ(childrenOf<PropZelmBeam>(*scene.group).size(), 6u);
  EXPECT_FLOAT_EQ(childrenOf<PropZelmBeam>(*scene.group).back()->width, 2.0f);
  EXPECT_NEAR(pitchOf(*scene.beamSound), 1.25, 1e-3);
  EXPECT_GT(scene.getCamera()->shakeAmplitude, 0.0);
  EXPECT_EQ(childrenOf<EffectExplosion>(*scene.layer).size(), 1u);
  EXPECT_EQ(childrenOf<EffectSmoke>(*scene.layer).size(), 1u) << "with detail";
  EXPECT_EQ(childrenOf<EffectSparks>(*scene.layer).size(), 1u);
  // Kept apart from the scene's field so that the same channel can be asked again once the beams
  // are gone.
  SoundChannel* hum = scene.beamSound;
  c.runTo(scene, 47.75);
  EXPECT_TRUE(isPlaying(*hum));
  c.runTo(scene, 47.8);
  EXPECT_EQ(scene.group->firstChild(), nullptr) << "saucer and beams gone together";
  EXPECT_EQ(scene.saucer, nullptr);
  EXPECT_FALSE(isPlaying(*hum));

  c.runTo(scene, 49.8);
  EXPECT_FLOAT_EQ(scene.star->tint.target, 0.0f);
  c.runTo(scene, 55.8);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  c.runTo(scene, 57.75);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 57.8);
  EXPECT_TRUE(scene.bFinished);
}

// Samples the same moment as the high-detail test, 47.3, so the detail level accounts for the
// missing smoke and sparks.
TEST(CutscenePizzaDelivery, AtDetailZeroTheSaucerGoesUpInPuffsOnly) {
  CutsceneClock c;
  Detail low(0);
  CutscenePizzaDelivery scene;
  c.runTo(scene, 47.3);
  std::vector<EffectExplosion*> puffs = childrenOf<EffectExplosion>(*scene.layer);
  ASSERT_EQ(puffs.size(), 1u);
  EXPECT_EQ(puffs[0]->getCount(), 10);
  EXPECT_TRUE(childrenOf<EffectSmoke>(*scene.layer).empty());
  EXPECT_TRUE(childrenOf<EffectSparks>(*scene.layer).empty());
}

TEST(CutscenePizzaDelivery, TheNarratorAndTheDriverSpeakOnCueAndASkipSilencesTheBeam) {
  CutsceneClock c;
  CutscenePizzaDelivery scene;
  expectSpokenOnCue(c, scene,
                    {{2.0, 1, 0}, {6.0, 1, 0}, {27.0, 0, 1}, {34.0, 0, 4}, {42.3, 0, 2}, {51.8, 1, 0}},
                    *scene.layer);
  for (SpeechBubble* said : childrenOf<SpeechBubble>(*scene.layer)) EXPECT_FLOAT_EQ(said->scale.x, -1.0f);

  // A fresh scene, as the first has already played through its cues. The stop at 44.0 falls
  // between the beams of 43.3 and 44.3, while the hum sounds. The handle is copied and seen
  // playing first, so that a channel that never started cannot pass for one that onExit stopped.
  CutscenePizzaDelivery skipped;
  c.runTo(skipped, 44.0);
  const plat::audio::Handle hum = skipped.beamSound->channel;
  ASSERT_EQ(plat::audio::channelIsActive(hum), plat::audio::Active::kPlaying);
  skipped.onExit(true);
  EXPECT_EQ(plat::audio::channelIsActive(hum), plat::audio::Active::kStopped);
}
