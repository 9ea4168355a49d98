/*
 * Steps one scene along its timeline and checks the ship's glide, the pan onto Saturn, the
 * narrator's lines and the closing. Each run continues from where the last one stopped, so the
 * checks must stay in order of time. Most events are checked in pairs, one tick before they are
 * due and then on the tick itself, which pins them to a sixteenth of a second.
 */
#include <gtest/gtest.h>

#include "engine/audio/KivAudio.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneHomecoming.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/frontend/AnimatedText.h"
#include "game/weapons/EffectSun.h"
#include "support/CutsceneClock.h"

TEST(CutsceneHomecoming, TheShipGlidesInToAStopAndTheViewPansOntoSaturnWhileTheNarratorWelcomesUsHome) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneHomecoming scene;
  PropSpaceship* ship = scene.ship;
  EXPECT_EQ(scene.actor, ship);
  EXPECT_FLOAT_EQ(ship->heading, kPi);
  // The layer is searched by type, and the count is asserted before suns[0] is read, because
  // indexing an empty vector would be undefined.
  std::vector<EffectSun*> suns = childrenOf<EffectSun>(*scene.layer);
  ASSERT_EQ(suns.size(), 1u);
  EXPECT_FLOAT_EQ(suns[0]->position.x, -800.0f) << "small and far away";
  EXPECT_FLOAT_EQ(suns[0]->scale.x, 0.25f);
  EXPECT_EQ(scene.saturn->pOwner, &scene) << "on the scene itself";
  EXPECT_EQ(scene.textLayer->nextSibling(), scene.saturn) << "drawn after the narrator lines";
  EXPECT_FLOAT_EQ(scene.saturn->position.x, -600.0f);
  EXPECT_FLOAT_EQ(scene.saturn->position.y, -45.0f);

  scene.onEnter(1);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicTheme"));

  c.runTo(scene, 0.9375);
  EXPECT_FLOAT_EQ(ship->position.x, 1200.0f) << "out of view";
  c.runTo(scene, 1.0);
  EXPECT_FLOAT_EQ(ship->position.x, 480.0f) << "jumps to just beyond the right edge";
  EXPECT_FLOAT_EQ(ship->position.y, 0.0f);
  c.runTo(scene, 3.0);
  // The glide runs from 480 to 200 between 1 s and 5 s, so its middle is (480 + 200) / 2 = 340. A
  // smooth curve is symmetric and passes through its midpoint at half time.
  EXPECT_NEAR(ship->position.x, 340.0f, 1e-3f) << "half-way in time, half-way on the smooth curve";

  c.runTo(scene, 4.9375);
  // The last gliding tick has covered only 3.9375 / 4 = 0.984 of the time, so the ship never quite
  // reaches 200. The value is kept to prove later that nothing moves the ship again.
  const float stopped = ship->position.x;
  EXPECT_GT(stopped, 200.0f) << "just short of 0.5 halfW";
  EXPECT_LT(stopped, 201.0f);
  EXPECT_FLOAT_EQ(ship->thrust.target, 1.0f);
  c.runTo(scene, 5.0);
  EXPECT_FLOAT_EQ(ship->thrust.target, 0.25f);
  EXPECT_FLOAT_EQ(ship->thrust.speed, 4.0f) << "its own speed kept";
  c.runTo(scene, 13.0625);
  EXPECT_FLOAT_EQ(scene.getCamera()->position.x, -600.0f) << "the view ends on Saturn";
  EXPECT_FLOAT_EQ(scene.getCamera()->position.z, -400.0f);
  EXPECT_FALSE(scene.narratorLines[0]->text.empty());
  EXPECT_EQ(ship->position.x, stopped) << "the ship stays where the glide left it";

  c.runTo(scene, 16.9375);
  EXPECT_TRUE(scene.narratorLines[1]->text.empty());
  c.runTo(scene, 17.0);
  EXPECT_FALSE(scene.narratorLines[1]->text.empty()) << "a two-line announcement";

  // Cleared so that the wipe's change at 27 s can be seen; the scene then runs two more seconds
  // behind it before it finishes.
  stack.pTransition->target = 0.0f;
  c.runTo(scene, 26.9375);
  EXPECT_EQ(stack.pTransition->target, 0.0f);
  EXPECT_NE(kiv->pKivAudio->pCurrentMusic, nullptr);
  c.runTo(scene, 27.0);
  EXPECT_EQ(stack.pTransition->target, 1.0f);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr);
  c.runTo(scene, 28.9375);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 29.0);
  EXPECT_TRUE(scene.bFinished);
  EXPECT_EQ(ship->position.x, stopped);
}
