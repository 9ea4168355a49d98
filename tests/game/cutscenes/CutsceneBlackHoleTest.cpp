/*
 * Steps the black hole scene through its timeline and compares it with values worked out by hand.
 * A clock runs the scene to just before a cue and then onto it, and the test reads the props and
 * the layer's children at that moment. The long test follows a single scene from the first
 * charging beam to its end, so its checks have to stay in time order. The other two cover the
 * spoken cues and the silencing of the hum when the scene is skipped or deleted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneBlackHole.h"
#include "game/cutscenes/PropFryingPan.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/cutscenes/PropZelmBeam.h"
#include "game/cutscenes/PropZelmStar.h"
#include "game/weapons/EffectBlackHole.h"
#include "support/CutsceneClock.h"
#include "support/SceneCues.h"

namespace {

using Vec3 = ContextCutscene::Vec3;

// The beams in the layer; the big one is wider.
std::vector<PropZelmBeam*> beamsOf(const CutsceneBlackHole& scene) {
  // The list follows the layer's child order, and the checks rely on the newest beam coming last:
  // after the third cue it is entry 2.
  return childrenOf<PropZelmBeam>(*scene.layer);
}

}  // namespace

TEST(CutsceneBlackHole, FiveBeamsRaiseTheHumFromHalfToNineTenthsAndTheBigBeamJumpsItThenItStopsWithThePan) {
  // Made before the scene, so by the language's rules it is destroyed after it and outlives it.
  CutsceneClock c;
  CutsceneBlackHole scene;
  EXPECT_EQ(scene.music, ContextCutscene::findMusic("musicZelm"));
  EXPECT_FLOAT_EQ(scene.star->position.x, -200.0f);
  EXPECT_FLOAT_EQ(scene.star->scale.x, -1.0f) << "mirrored";
  EXPECT_EQ(scene.actor, scene.ship);
  EXPECT_FLOAT_EQ(scene.ship->heading, kPi);
  EXPECT_FLOAT_EQ(scene.ship->thrust.value, 0.25f);
  EXPECT_FLOAT_EQ(scene.pan->rotation.z, kPi / 2.0f);

  struct Beam {
    double at;
    // An offset from the star rather than a place in the scene: with the star at x = -200, the
    // first beam starts at x = -200 + 115 = -85.
    Vec3 fromStar;
    double pitch;
  };
  const std::vector<Beam> beams = {{15.3, {115, 115, 0}, 0.5},
                                   {16.3, {103, 44, 0}, 0.6},
                                   {17.3, {42, 166, 0}, 0.7},
                                   {18.3, {11, 50, 0}, 0.8},
                                   {19.3, {-25, 130, 0}, 0.9}};
  c.runTo(scene, 14.0);
  EXPECT_EQ(scene.beamSound, nullptr) << "silent before the first beam";
  for (size_t i = 0; i < beams.size(); ++i) {
    const Beam& b = beams[i];
    // Stopping one step short of the cue and then on it ties each beam to its own tick: around
    // 17.3 s the count has to go from 2 to 3.
    c.runTo(scene, b.at - CutsceneClock::STEP);
    ASSERT_EQ(beamsOf(scene).size(), i) << b.at;
    c.runTo(scene, b.at);
    const std::vector<PropZelmBeam*> now = beamsOf(scene);
    ASSERT_EQ(now.size(), i + 1) << b.at;
    ASSERT_NE(scene.beamSound, nullptr);
    EXPECT_NEAR(pitchOf(*scene.beamSound), b.pitch, 1e-3) << b.at;
    EXPECT_TRUE(isPlaying(*scene.beamSound)) << b.at;
    const Vec3 from = scene.star->position + b.fromStar;
    EXPECT_NEAR(now[i]->startFlare->position.x, from.x, 1e-3f) << b.at;
    EXPECT_NEAR(now[i]->startFlare->position.y, from.y, 1e-3f) << b.at;
    EXPECT_NEAR(now[i]->endFlare->position.x, 0.0f, 1e-3f) << "they meet before the ship";
    EXPECT_NEAR(now[i]->endFlare->position.y, 70.0f, 1e-3f);
  }

  // The pan, unseen until 21.3 s, flies out in front of the ship and is full size from 21.8 s on.
  c.runTo(scene, 21.25);
  EXPECT_EQ(scene.pan->scale.x, 0.0f);
  c.runTo(scene, 21.5625);
  // The pan grows for half a second from 21.3 s, so here it is 0.2625 / 0.5 = 0.525 of the way.
  // Its scale follows that share directly, while its position eases with the square of the 0.475
  // left, giving x of about 200 - 75 * 0.774 = 141.9.
  EXPECT_NEAR(scene.pan->scale.x, 0.525f, 1e-4f);
  EXPECT_NEAR(scene.pan->position.x, 200.0f - 75.0f * (1.0f - 0.475f * 0.475f), 1e-3f) << "eased out";
  c.runTo(scene, 21.8);
  EXPECT_FLOAT_EQ(scene.pan->scale.x, 1.0f);
  EXPECT_FLOAT_EQ(scene.pan->scale.y, 1.0f);
  EXPECT_FLOAT_EQ(scene.pan->position.x, 125.0f);

  c.runTo(scene, 23.25);
  EXPECT_EQ(scene.bigBeam, nullptr);
  c.runTo(scene, 23.3);
  ASSERT_NE(scene.bigBeam, nullptr);
  EXPECT_FLOAT_EQ(scene.bigBeam->width, 2.0f);
  EXPECT_NEAR(pitchOf(*scene.beamSound), 1.25, 1e-3);
  EXPECT_NEAR(scene.bigBeam->endFlare->position.x, 125.0f, 1e-3f) << "onto the pan";

  // Pushed to the right, the pan closing in on the ship; then into the black hole, behind the ship.
  struct Push {
    double t;
    // The pan's value is its offset from the ship, not a place in the scene; it starts from 125 -
    // 200 = -75.
    float ship, pan;
  };
  // Both pushes last five seconds, hence the factor 0.2, and both samples lie 2.5125 s in, at a
  // share of 0.5025. The first push squares that share, so the ship is at about 200 + 200 * 0.2525
  // = 250.5; the second is linear and gives 400 + 201 = 601.
  const float p1 = (26.8125f - 24.3f) * 0.2f, p2 = (31.8125f - 29.3f) * 0.2f;
  for (const Push& push : {Push{26.8125, 200.0f + 200.0f * p1 * p1, -75.0f + 60.0f * p1},
                           Push{31.8125, 400.0f + 400.0f * p2, -15.0f}}) {
    c.runTo(scene, push.t);
    EXPECT_NEAR(scene.ship->position.x, push.ship, 1e-2f) << push.t;
    EXPECT_FLOAT_EQ(scene.ship->position.y, 70.0f);
    EXPECT_NEAR(scene.pan->position.x - scene.ship->position.x, push.pan, 1e-2f) << push.t;
    EXPECT_NEAR(scene.bigBeam->endFlare->position.x, scene.pan->position.x, 1e-2f) << push.t;
  }
  std::vector<EffectBlackHole*> holes = childrenOf<EffectBlackHole>(*scene.layer);
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes[0]->nextSibling(), scene.ship) << "drawn behind the ship";
  EXPECT_FLOAT_EQ(holes[0]->centre.x, 800.0f);
  EXPECT_FLOAT_EQ(holes[0]->centre.y, 70.0f);
  EXPECT_FLOAT_EQ(scene.getCamera()->position.x, 600.0f) << "the view followed";

  c.runTo(scene, 35.25);
  ASSERT_TRUE(isPlaying(*scene.beamSound));
  // Kept from before the stop, so that the check below reads the same channel even if the scene
  // lets go of its own pointer.
  SoundChannel* hum = scene.beamSound;
  c.runTo(scene, 35.3);
  EXPECT_FALSE(isPlaying(*hum)) << "stops with the pan and the big beam";
  EXPECT_EQ(scene.pan, nullptr);
  EXPECT_EQ(scene.bigBeam, nullptr);
  EXPECT_TRUE(childrenOf<PropFryingPan>(*scene.layer).empty());
  EXPECT_EQ(beamsOf(scene).size(), 5u) << "the charging beams stay";

  // Spun into the hole to nothing.
  c.runTo(scene, 38.8125);
  // The shrinking starts at 37.3 s and takes three seconds; 1.5125 s in, u is about 0.504 and the
  // scale about 0.496.
  const float u = (38.8125f - 37.3f) / 3.0f;
  EXPECT_NEAR(scene.ship->scale.x, 1.0f - u, 1e-4f);
  ContextManager stack;
  // Cleared by hand, so that the 1 read at 41.3 s has to come from a later tick of the scene.
  stack.pTransition->target = 0.0f;
  c.runTo(scene, 41.3);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  c.runTo(scene, 43.25);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 43.3);
  EXPECT_TRUE(scene.bFinished);
}

TEST(CutsceneBlackHole, TheHeroAndTheNarratorSpeakOnCue) {
  CutsceneClock c;
  CutsceneBlackHole scene;
  expectSpokenOnCue(c, scene,
                    {{3.0, 0, 3},
                     {7.0, 0, 1},
                     {11.0, 1, 0},
                     {19.3, 1, 0},
                     {25.3, 1, 0},
                     {29.3, 1, 0},
                     {33.3, 1, 0},
                     {37.3, 1, 0}},
                    *scene.layer);
  EXPECT_FLOAT_EQ(scene.star->tint.target, 1.0f) << "angry from 11 s";
}

TEST(CutsceneBlackHole, ASkipOrTheScenesEndSilencesTheHumAtOnce) {
  CutsceneClock c;
  // The first pass skips the scene and then deletes it, the second only deletes it, so the
  // destructor has to silence the hum without any help from onExit.
  for (bool deleted : {false, true}) {
    auto* scene = new CutsceneBlackHole();
    c.runTo(*scene, 20.0);
    ASSERT_NE(scene->beamSound, nullptr);
    // The handle is copied out because the scene, and with it the way to beamSound, is gone by the
    // last check.
    const plat::audio::Handle hum = scene->beamSound->channel;
    ASSERT_EQ(plat::audio::channelIsActive(hum), plat::audio::Active::kPlaying);
    if (!deleted) {
      scene->onExit(true);
      EXPECT_EQ(plat::audio::channelIsActive(hum), plat::audio::Active::kStopped) << "skipped";
    }
    delete scene;
    EXPECT_EQ(plat::audio::channelIsActive(hum), plat::audio::Active::kStopped) << "gone";
  }
}
