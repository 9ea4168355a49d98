/*
 * Runs the galaxy map scene once from entry to end. The checks go forward in time through the
 * music, the narrator's two lines, the pointer at home with its sound, the closing screen and the
 * finish, mostly looking one tick before a cue and again on it.
 */
#include <gtest/gtest.h>

#include "engine/audio/KivAudio.h"
#include "engine/audio/SoundStream.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneGalaxyZoom.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/frontend/AnimatedText.h"
#include "game/weapons/SpeechBubble.h"
#include "platform/Audio.h"
#include "support/CutsceneClock.h"

namespace audio = plat::audio;

TEST(CutsceneGalaxyZoom, TheNarratorPointsOutHomeAtTheEndOfTheRouteAndTheSceneEndsAt18AndAHalf) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneGalaxyZoom scene;
  EXPECT_TRUE(childrenOf<PropSpaceship>(*scene.layer).empty()) << "no ship on this map";
  EXPECT_TRUE(childrenOf<Renderable>(*scene.layer).empty()) << "nor markers";
  scene.onEnter(1);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicTheme"));

  c.runTo(scene, 5.4375);
  EXPECT_TRUE(scene.narratorLines[0]->text.empty());
  c.runTo(scene, 5.5);
  EXPECT_FALSE(scene.narratorLines[0]->text.empty()) << "our galaxy";
  // A copy, because the same text object is reused for the next line; comparing the two avoids
  // fixing the wording here.
  const std::string galaxy = scene.narratorLines[0]->text;
  c.runTo(scene, 10.5);
  EXPECT_NE(scene.narratorLines[0]->text, galaxy) << "and home";

  c.runTo(scene, 11.4375);
  EXPECT_EQ(scene.pointer, nullptr);
  // Zero stands for no sound started yet, so the channel checked below has to come from the
  // pointer's cue.
  EXPECT_EQ(scene.popChannel, 0u);
  c.runTo(scene, 11.5);
  ASSERT_NE(scene.pointer, nullptr);
  EXPECT_EQ(scene.pointer->pOwner, scene.layer);
  EXPECT_EQ(scene.pointer->variant, 1);
  const CutsceneStarMap::Vec3 home = scene.path.evaluateFraction(1.0f);
  EXPECT_FLOAT_EQ(scene.pointer->position.x, home.x - 15.0f);
  EXPECT_FLOAT_EQ(scene.pointer->position.y, home.y);
  // The pointer is already counted down in the tick that makes it: 6 - 0.0625 = 5.9375 s.
  EXPECT_DOUBLE_EQ(scene.pointer->timeLeft, 6.0 - CutsceneClock::STEP) << "ticked once since";
  EXPECT_EQ(audio::channelIsActive(scene.popChannel), audio::Active::kPlaying);

  stack.pTransition->target = 0.0f;
  c.runTo(scene, 16.4375);
  EXPECT_EQ(stack.pTransition->target, 0.0f);
  c.runTo(scene, 16.5);
  EXPECT_EQ(stack.pTransition->target, 1.0f) << "the screen closes";
  c.runTo(scene, 18.4375);
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 18.5);
  EXPECT_TRUE(scene.bFinished);
}
