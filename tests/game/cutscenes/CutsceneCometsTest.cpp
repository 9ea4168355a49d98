/*
 * Checks the comet scene from the comets' random places to the ship racing off and the scene's
 * end. One helper builds a scene, seeds the shared random generator just before the comets come
 * and returns where they appeared, so that runs with equal and different seeds can be compared.
 * The flight test samples a single scene at rising times against worked-out positions and spin,
 * and the last test checks the spoken cues.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/core/InterpolatedValue.h"
#include "game/cutscenes/CutsceneComets.h"
#include "game/cutscenes/PropComet.h"
#include "game/cutscenes/PropSpaceship.h"
#include "platform/Sys.h"
#include "support/CutsceneClock.h"
#include "support/SceneCues.h"

namespace {

// Holds plain copies of the numbers, since the comets go with their scene when the helper returns.
struct CometPlace {
  float x, y, scale;
};

// The comets of a scene whose generator was seeded in the tick before they came, and the camera's
// left edge as they came.
std::vector<CometPlace> cometsFrom(CutsceneClock& c, uint32_t seed, float* left = nullptr) {
  // A new scene for each call, starting at time zero, although the clock is shared between calls.
  CutsceneComets scene;
  c.runTo(scene, 6.0);
  // Seeding as late as this keeps draws made earlier in the scene from shifting the comets. The
  // next tick, at 6.0625 s, is the first past 6.001 s and brings them in.
  plat::sys::crtSrand(seed);
  c.runTo(scene, 6.001);
  // The camera moves before the script in a tick: the view the comets were placed from.
  if (left != nullptr) *left = scene.getCamera()->getVisibleRect(0.0f).left;
  std::vector<CometPlace> found;
  for (PropComet* comet : childrenOf<PropComet>(*scene.layer))
    found.push_back({comet->position.x, comet->position.y, comet->scale.x});
  return found;
}

}  // namespace

TEST(CutsceneComets, FourCometsComeFromLeftOfTheViewAndTheSameSeedGivesTheSameCometsOnEveryClient) {
  CutsceneClock c;
  float left = 0.0f;
  const std::vector<CometPlace> first = cometsFrom(c, 1234, &left);
  ASSERT_EQ(first.size(), 4u);
  // Repeats the seed outside any scene to foretell the first draw. It has to come after the
  // helper's call, which leaves the generator further on.
  plat::sys::crtSrand(1234);
  const float r1 = static_cast<float>(plat::sys::crtRand()) / 32768.0f;
  // The scale drops by a twelfth from one comet to the next, from 6/12 down to 3/12.
  const float scales[] = {0.5f, 0.4167f, 0.3333f, 0.25f};
  for (int k = 1; k <= 4; ++k) {
    // One tick at 600 units a second is 37.5 units, so the first comet is expected at left - 62.5
    // and the fourth at left - 362.5.
    const CometPlace& comet = first[k - 1];
    // They have flown a tick's way to the right at 1.5 halfW a second.
    EXPECT_NEAR(comet.x, left - 100.0f * static_cast<float>(k) + 600.0f * 0.0625f, 1e-2f) << k;
    // The height is 100 * r - 50 with r from 0 up to but not including 1, so -50 can occur and 50
    // cannot.
    EXPECT_GE(comet.y, -50.0f) << k;
    EXPECT_LT(comet.y, 50.0f) << k;
    EXPECT_NEAR(comet.scale, scales[k - 1], 1e-4f) << "the nearest to the edge is the largest";
  }
  EXPECT_FLOAT_EQ(first[0].y, 100.0f * r1 - 50.0f) << "the first draw after the seed";

  const std::vector<CometPlace> again = cometsFrom(c, 1234);
  const std::vector<CometPlace> other = cometsFrom(c, 99);
  ASSERT_EQ(again.size(), 4u);
  ASSERT_EQ(other.size(), 4u);
  bool differs = false;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(again[k].y, first[k].y) << "another client with the same seed, comet " << k + 1;
    // One differing height is enough, as two seeds may happen to agree on a single comet.
    differs = differs || other[k].y != first[k].y;
  }
  EXPECT_TRUE(differs) << "another seed, other heights";
}

TEST(CutsceneComets, TheShipFliesAlongSpinsThreeTurnsToAStopKeepsItsHeadingAndRacesOffAfterThem) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneComets scene;
  EXPECT_EQ(scene.actor, scene.ship);
  EXPECT_EQ(scene.music, nullptr) << "the journey map's music plays on";
  struct Sample {
    double t;
    float x;
  };
  // Smooth from -2 to 4 halfW, linear from 4 to 8, eased out from 8 to 10 halfW.
  for (const Sample& s : {Sample{0.0625, -798.6004f}, Sample{2.0625, 457.9398f}, Sample{6.0625, 2424.6f},
                          Sample{10.0625, 3812.1109f}}) {
    // The legs start a thousandth after the whole second, with halfW at 400. At 6.0625 s the
    // linear leg is 2.0615 s old and covers 400 units a second, so x = 1600 + 824.6 = 2424.6.
    c.runTo(scene, s.t);
    EXPECT_NEAR(scene.ship->position.x, s.x, 1e-2f) << s.t;
    EXPECT_FLOAT_EQ(scene.ship->position.y, 0.0f);
  }
  // Three turns clockwise, slowing to a stop, then held to 82.001 s and set to 0 outright.
  c.runTo(scene, 10.0625);
  // The spin runs for four seconds from 8.001 s, so p is 2.0615 / 4, about 0.515.
  const float p = (10.0625f - 8.001f) * 0.25f;
  const float e = InterpolatedValue::interpolate(5, 0.0f, 1.0f, p);
  const float spun = -6.0f * kPi * (1.0f - (1.0f - e) * (1.0f - e));
  // Comparing cosine and sine ignores whole turns; the cosine alone would also accept the mirrored
  // angle.
  EXPECT_NEAR(std::cos(scene.ship->heading), std::cos(spun), 1e-4f);
  EXPECT_NEAR(std::sin(scene.ship->heading), std::sin(spun), 1e-4f);
  EXPECT_FLOAT_EQ(scene.ship->thrust.target, 0.25f);
  c.runTo(scene, 12.5);
  EXPECT_NEAR(scene.getCamera()->position.x, 4000.0f, 1e-2f) << "the view came along to 10 halfW";
  const float held = scene.ship->heading, stopped = scene.ship->position.x;
  c.runTo(scene, 82.0);
  EXPECT_EQ(scene.ship->heading, held);
  EXPECT_EQ(scene.ship->position.x, stopped);
  c.runTo(scene, 82.001);
  // Three whole turns end facing the same way as 0, so setting the heading outright does not
  // visibly turn the ship.
  EXPECT_EQ(scene.ship->heading, 0.0f);
  EXPECT_FLOAT_EQ(scene.ship->thrust.target, 1.0f);
  c.runTo(scene, 84.5);
  EXPECT_GT(scene.ship->position.x, 4700.0f) << "out of the view to the right";
  c.runTo(scene, 85.001);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  c.runTo(scene, 86.9375);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 87.001);
  EXPECT_TRUE(scene.bFinished);
}

TEST(CutsceneComets, TheHeroAndTheNarratorSpeakOnCueTheFirstInTheFirstTick) {
  CutsceneClock c;
  CutsceneComets scene;
  expectSpokenOnCue(c, scene, {{13.001, 0, 1}, {17.001, 1, 0}, {21.001, 1, 0}, {25.001, 0, 1}, {28.001, 1, 0},
                               {30.001, 1, 0}, {34.001, 0, 1}, {37.001, 2, 0}, {37.001, 1, 0}, {41.001, 2, 0},
                               {41.001, 1, 0}, {46.001, 2, 0}, {46.001, 1, 0}, {51.001, 0, 2}, {55.001, 1, 0},
                               {61.001, 3, 0}, {61.001, 2, 0}, {61.001, 1, 0}, {66.001, 0, 1}, {69.001, 2, 0},
                               {69.001, 1, 0}, {74.001, 1, 0}, {78.001, 0, 2}},
                    *scene.layer);
}
