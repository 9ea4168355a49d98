/*
 * Checks the map scene in which the ship is thrown from home to the far side of the galaxy. The
 * first test samples the ship's backward flight along the route, and the second follows the
 * bubble, the growing direct line with its tip, and the distance text up to the scene's end.
 * Expected places come from the scene's own paths, so the tests hold the timing and the distances
 * rather than fixed coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/TimedText.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneFarSide.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/weapons/Ladder.h"
#include "game/weapons/SpeechBubble.h"
#include "support/CutsceneClock.h"
#include "support/SceneCues.h"

namespace {

using Vec3 = ContextCutscene::Vec3;

}  // namespace

TEST(CutsceneFarSide, TheShipIsThrownBackAlongTheRouteFromHomeToTheFarSideGrowingHalfWay) {
  CutsceneClock c;
  CutsceneFarSide scene;
  EXPECT_EQ(scene.music, ContextCutscene::findMusic("musicTheme"));
  // The route's fractions run from the far side at 0 to home at 1, so the flight takes the
  // fraction downwards.
  const Vec3 home = scene.path.evaluateFraction(1.0f), farSide = scene.path.evaluateFraction(0.0f);
  std::vector<SpeechBubble*> pointers = childrenOf<SpeechBubble>(*scene.layer);
  ASSERT_EQ(pointers.size(), 1u);
  EXPECT_EQ(pointers[0]->lines, std::vector<std::string>{"Solar System"});
  EXPECT_FLOAT_EQ(pointers[0]->position.x, home.x - 15.0f);
  EXPECT_FLOAT_EQ(scene.tip->position.y, 600.0f) << "above the view";

  struct Sample {
    double t;
    float fraction, scale;
  };
  // The flight lasts from 3 to 13 s. Half-way, at 8 s, the ship is at its full scale of 1, and it
  // is back at a quarter on arrival.
  for (const Sample& s : {Sample{0.0625, 1.0f, 0.25f}, Sample{3.0, 1.0f, 0.25f}, Sample{8.0, 0.5f, 1.0f},
                          Sample{13.0, 0.0f, 0.25f}, Sample{17.0, 0.0f, 0.25f}}) {
    c.runTo(scene, s.t);
    const Vec3 at = scene.path.evaluateFraction(s.fraction);
    EXPECT_NEAR(scene.ship->position.x, at.x, 1e-3f) << s.t;
    EXPECT_NEAR(scene.ship->position.y, at.y, 1e-3f) << s.t;
    EXPECT_NEAR(scene.ship->scale.x, s.scale, 1e-5f) << s.t;
    EXPECT_NEAR(scene.ship->scale.y, s.scale, 1e-5f) << s.t;
    // Four radians a second pass a whole turn in under two seconds, so the angles are compared by
    // cosine and sine.
    const float turned = 4.0f * static_cast<float>(scene.time);
    EXPECT_NEAR(std::cos(scene.ship->heading), std::cos(turned), 1e-3f) << "it keeps turning, at " << s.t;
    EXPECT_NEAR(std::sin(scene.ship->heading), std::sin(turned), 1e-3f) << s.t;
  }
  EXPECT_NEAR(scene.ship->position.x, farSide.x, 1e-3f);
}

TEST(CutsceneFarSide, YouAreHereThenTheDirectLineGrowsToThirtyTwoUnitsShortOfHomeAndTheDistanceShows) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneFarSide scene;
  const Vec3 farSide = scene.path.evaluateFraction(0.0f);
  expectSpokenOnCue(c, scene, {{5.0, 1, 0}, {14.0, 0, 1}}, *scene.layer);
  // Taking the last child relies on new bubbles being added after the one for home.
  SpeechBubble* here = childrenOf<SpeechBubble>(*scene.layer).back();
  EXPECT_EQ(here->lines, std::vector<std::string>{"You are here"});
  EXPECT_NEAR(here->position.x, farSide.x - 15.0f, 1e-3f);
  EXPECT_NEAR(here->position.y, farSide.y, 1e-3f);
  EXPECT_EQ(scene.directPath.evaluateFraction(0.0f).x, farSide.x);

  const float reach = scene.directPath.length - 32.0f;
  c.runTo(scene, 17.5);
  // evaluate takes a distance along the path in units, unlike evaluateFraction, so the 32 units
  // kept free of home can be subtracted directly from the length.
  const Vec3 half = scene.directPath.evaluate(0.5f * reach);
  EXPECT_NEAR(scene.tip->position.x, half.x, 1e-2f) << "half-way at 17.5 s";
  EXPECT_NEAR(scene.tip->position.y, half.y, 1e-2f);
  c.runTo(scene, 20.0);
  const Vec3 last = scene.directPath.evaluate(reach);
  EXPECT_NEAR(scene.tip->position.x, last.x, 1e-2f) << "the line stopped growing, 32 units short of home";
  EXPECT_NEAR(scene.tip->position.y, last.y, 1e-2f);
  std::vector<TimedText*> texts = childrenOf<TimedText>(*scene.layer);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "100,000 light years");
  // The mask leaves out the top byte, the opacity, which is still rising at this moment; at 21 s
  // the whole value is compared.
  EXPECT_EQ(texts[0]->colour & 0xFFFFFFu, 0xFFFF00u) << "yellow, fading in";
  EXPECT_FALSE(texts[0]->bShadow);
  EXPECT_DOUBLE_EQ(texts[0]->fadeIn, 0.5);
  float heading = 0.0f;
  // Called only for the heading it writes; the returned place is not needed.
  scene.directPath.evaluate(0.0f, &heading);
  // The text lies half a turn from the line's direction. Both sides are wrapped, so angles a full
  // turn apart count as equal.
  EXPECT_NEAR(wrapAngle(texts[0]->rotation.z), wrapAngle(heading + kPi), 1e-4f);
  expectSpokenOnCue(c, scene, {{20.5, 1, 0}}, *scene.layer);
  c.runTo(scene, 21.0);
  EXPECT_NEAR(scene.tip->position.x, last.x, 1e-2f);
  EXPECT_EQ(texts[0]->colour, 0xFFFFFF00u) << "faded in";
  stack.pTransition->target = 0.0f;
  c.runTo(scene, 24.5);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  c.runTo(scene, 26.4375);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 26.5);
  EXPECT_TRUE(scene.bFinished);
}
