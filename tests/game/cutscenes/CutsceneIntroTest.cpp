/*
 * Checks the starting layout and then the timeline of the ship, the eggs, the camera and the
 * speech. Expected positions are computed with the same interpolation function the engine offers,
 * fed with a start, an end, a share of the time and an easing number. The timeline test keeps two
 * scenes going on one clock: one is taken to 30 s, the other plays the narrator and the eggs from
 * the beginning, and then the first is resumed. Within each scene the requested times must keep
 * rising.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/PropSpaceBurger.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/frontend/AnimatedText.h"
#include "game/weapons/EffectEggSplat.h"
#include "game/weapons/EffectGlow.h"
#include "game/weapons/EffectSun.h"
#include "game/weapons/SpeechBubble.h"
#include "game/weapons/Starfield.h"
#include "support/CutsceneClock.h"

namespace {

using Vec3 = ContextCutscene::Vec3;

// Compares x and y within a thousandth and leaves z unchecked; the text names the moment or prop
// in a failure.
void expectAt(const Renderable& r, float x, float y, const char* what) {
  EXPECT_NEAR(r.position.x, x, 1e-3f) << what;
  EXPECT_NEAR(r.position.y, y, 1e-3f) << what;
}

// An empty string counts as a line that is not showing, so the tests can ask when a line appears
// without fixing its wording.
bool hasText(const AnimatedText* line) {
  return !line->text.empty();
}

}  // namespace

TEST(CutsceneIntro, TheSceneIsSetOverTheEarthWithTheCameraAtTheLeft) {
  CutsceneClock c;
  CutsceneIntro scene;
  KivBase* layer = scene.layer;
  // From here on the test walks the sibling chain, which fixes the order of the layer's children:
  // stars, ship, sun, earth, burger. Inserting a prop between them breaks these checks even if
  // every position stays right.
  ASSERT_NE(dynamic_cast<Starfield*>(layer->firstChild()), nullptr) << "the stars first";
  EXPECT_EQ(layer->firstChild()->nextSibling(), scene.ship);
  EXPECT_EQ(scene.actor, scene.ship);
  EXPECT_FLOAT_EQ(scene.ship->thrust.speed, 0.5f);
  auto* sun = dynamic_cast<EffectSun*>(scene.ship->nextSibling());
  ASSERT_NE(sun, nullptr);
  expectAt(*sun, 0.0f, 0.0f, "the sun in the middle");
  EXPECT_EQ(sun->nextSibling(), scene.earth);
  // Nearer the camera (400 away by default) so that its centre sits on the view's bottom edge.
  EXPECT_FLOAT_EQ(scene.earth->position.y, -225.0f);
  // With the camera at z -400 the earth is 300 away. A half-height of 300 seen at distance 400
  // shrinks to 300 * 300 / 400 = 225 there, which is the y above.
  EXPECT_FLOAT_EQ(scene.earth->position.z, -100.0f);
  EXPECT_EQ(scene.earth->nextSibling(), scene.burger);
  expectAt(*scene.burger, 900.0f, 0.0f, "the burger beyond the right");
  EXPECT_FLOAT_EQ(scene.getCamera()->position.x, -800.0f);
  EXPECT_FLOAT_EQ(scene.getCamera()->position.y, 0.0f);
  EXPECT_FLOAT_EQ(scene.getCamera()->position.z, -400.0f);
}

TEST(CutsceneIntro, TheTimelineOfTheShipTheEggsTheCameraAndTheTalk) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneIntro scene;
  PropSpaceship* ship = scene.ship;
  CameraSequence* camera = scene.getCamera();

  // A single tick ends at 0.0625 s, before the glide's start at 0.1 s.
  c.runTo(scene, CutsceneClock::STEP);
  expectAt(*ship, 0.0f, -50.0f, "resting before 0.1 s");
  c.runTo(scene, 30.0);
  const Vec3 glide =
      interpolateVector({0, -50, 0}, {725, -50, 0}, static_cast<float>((30.0 - 0.1) / 60.0), 3);
  // The glide lasts 60 s, so at 30 s its share of the time is 29.9 / 60, about 0.498.
  expectAt(*ship, glide.x, glide.y, "gliding right");
  EXPECT_GT(camera->position.x, -800.0f) << "the camera pans along";
  EXPECT_LT(camera->position.x, 800.0f);

  // The narrator's opening: one line, then two two-line sentences on lines 2 and 1.
  CutsceneIntro talk;
  // This scene starts from zero although the other already stands at 30 s, since the clock runs
  // each scene to its own time. Speech is due between the ticks at 1.0625 and 1.125.
  c.runTo(talk, 1.0625);
  EXPECT_FALSE(hasText(talk.narratorLines[0]));
  c.runTo(talk, 1.125);
  EXPECT_TRUE(hasText(talk.narratorLines[0]));
  EXPECT_FALSE(hasText(talk.narratorLines[1]));
  c.runTo(talk, 5.125);
  EXPECT_TRUE(hasText(talk.narratorLines[1]));
  EXPECT_NE(talk.narratorLines[0]->text, talk.narratorLines[1]->text);

  // The eggs: none before 15.1 s, two from then on flying at the viewer, one splat at 20.1 s.
  c.runTo(talk, 15.0625);
  EXPECT_EQ(talk.egg1, nullptr);
  c.runTo(talk, 15.125);
  ASSERT_NE(talk.egg1, nullptr);
  ASSERT_NE(talk.egg2, nullptr);
  c.runTo(talk, 17.5);
  {
    // The flight takes five seconds, hence the factor 0.2: at 17.5 s u is 2.4 * 0.2 = 0.48. Both
    // scales grow with u squared, to 0.1152 for the first egg and 0.2304 for the second, which
    // makes them seem to rush closer.
    const float u = static_cast<float>((17.5 - 15.1) * 0.2);
    const Vec3 e1 = interpolateVector({0, 300, 0}, {-800, 150, 0}, u, 0);
    const Vec3 e2 = interpolateVector({0, 300, 0}, {-400, 0, 0}, u, 0);
    expectAt(*talk.egg1, e1.x, e1.y, "egg 1");
    expectAt(*talk.egg2, e2.x, e2.y, "egg 2");
    EXPECT_NEAR(talk.egg1->scale.x, 0.5f * u * u, 1e-5f);
    EXPECT_NEAR(talk.egg2->scale.x, u * u, 1e-5f);
    // The angle follows the scene's time and not the egg's own age: 2 * 17.5 = 35.
    EXPECT_NEAR(talk.egg1->rotation.z, 35.0f, 1e-4f) << "2 t";
    EXPECT_LT(talk.egg2->rotation.z, -3.0f * 2.0f) << "tumbling the other way, ever faster";
  }
  c.runTo(talk, 20.0625);
  ASSERT_NE(talk.egg2, nullptr);
  // The position is copied because the egg is gone after the next tick. The two pointers below are
  // kept only to be compared as addresses and must not be dereferenced after that tick.
  const Vec3 last = talk.egg2->position;
  Renderable* egg1 = talk.egg1;
  Renderable* egg2 = talk.egg2;
  EXPECT_TRUE(childrenOf<EffectEggSplat>(*talk.layer).empty());
  c.runTo(talk, 20.125);
  std::vector<EffectEggSplat*> splats = childrenOf<EffectEggSplat>(*talk.layer);
  ASSERT_EQ(splats.size(), 1u);
  EXPECT_EQ(talk.egg1, nullptr);
  EXPECT_EQ(talk.egg2, nullptr);
  expectAt(*splats[0], last.x, last.y, "where the egg was in the last tick before");
  EXPECT_FLOAT_EQ(splats[0]->scale.x, 1.25f);
  // Clearing the scene's own egg pointers would not be enough, so the layer itself is searched for
  // the old eggs.
  for (Renderable* r : childrenOf<Renderable>(*talk.layer)) {
    EXPECT_NE(r, egg1) << "gone before the frame is drawn";
    EXPECT_NE(r, egg2);
  }
  c.runTo(talk, 21.0);
  splats = childrenOf<EffectEggSplat>(*talk.layer);
  ASSERT_EQ(splats.size(), 1u) << "it runs down the glass";
  EXPECT_LT(splats[0]->position.y, last.y);

  // The ship waits at the right from 60.1 s, with its flame throttled down from 55 s.
  c.runTo(scene, 54.9375);
  // The flame's target changes at 55 s while its value follows at its own speed; the value is
  // checked at 64 s, when it has settled.
  EXPECT_FLOAT_EQ(ship->thrust.target, 1.0f);
  c.runTo(scene, 55.0);
  EXPECT_FLOAT_EQ(ship->thrust.target, 0.25f);
  c.runTo(scene, 59.9375);
  EXPECT_TRUE(childrenOf<SpeechBubble>(*scene.layer).empty());
  c.runTo(scene, 60.0);
  std::vector<SpeechBubble*> said = childrenOf<SpeechBubble>(*scene.layer);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0]->lines.size(), 4u);
  EXPECT_FLOAT_EQ(said[0]->scale.x, -1.0f) << "flipped";
  c.runTo(scene, 64.0);
  expectAt(*ship, 725.0f, -50.0f, "waiting at W - 75");
  EXPECT_FLOAT_EQ(camera->position.x, 800.0f) << "the pan has ended on its target";
  EXPECT_FLOAT_EQ(ship->thrust.value, 0.25f);

  c.runTo(scene, 68.9375);
  EXPECT_TRUE(childrenOf<EffectGlow>(*scene.layer).empty());
  c.runTo(scene, 69.0);
  std::vector<EffectGlow*> flash = childrenOf<EffectGlow>(*scene.layer);
  ASSERT_EQ(flash.size(), 1u);
  expectAt(*flash[0], -100.0f, 100.0f, "the flash behind the sun");
  c.runTo(scene, 69.0625);
  // The pan had come to rest on 800 at 64 s, so a smaller x one tick after the flash shows that a
  // new camera move has begun.
  EXPECT_LT(camera->position.x, 800.0f) << "the camera looked back at the sun";

  // It turns about between 91 and 92 s and speeds off to the left.
  c.runTo(scene, 91.5);
  // The turn covers kPi in one second, so half a second gives kPi / 2. The position is checked
  // too, because the dash must not begin before the turn is over.
  EXPECT_NEAR(ship->heading, kPi / 2.0f, 1e-5f) << "half-way round";
  expectAt(*ship, 725.0f, -50.0f, "still waiting while it turns");
  c.runTo(scene, 92.0);
  EXPECT_FLOAT_EQ(ship->thrust.target, 1.0f);
  stack.pTransition->target = 0.0f;
  c.runTo(scene, 95.9375);
  EXPECT_EQ(stack.pTransition->target, 0.0f);
  EXPECT_LT(ship->position.x, 725.0f);
  c.runTo(scene, 96.0);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  c.runTo(scene, 97.9375);
  EXPECT_FALSE(scene.bFinished);
  // A span alone stops just short of its target: where its last tick put it.
  const Vec3 dash =
      interpolateVector({725, -50, 0}, {0, -50, 0}, static_cast<float>((96.9375 - 92.0) * 0.2), 4);
  // The dash takes five seconds from 92 s, and its last tick before 97 s is at 96.9375, a share of
  // 4.9375 * 0.2 = 0.9875. The ship is still there at 97.9375, because no later event moves it.
  expectAt(*ship, dash.x, dash.y, "after the dash");
  EXPECT_GT(ship->position.x, 0.0f);
  c.runTo(scene, 98.0);
  EXPECT_TRUE(scene.bFinished);
}
