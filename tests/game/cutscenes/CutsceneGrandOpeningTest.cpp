/*
 * Plays the scene from construction to its end and checks the props in view, the camera's ease
 * onto the star, and when the wipe, the silence and the narrator's lines come. Poses set by the
 * constructor are read before the first tick. Everything that moves is checked in the callback
 * that runs during play, and the speech and sounds are checked afterwards from the returned log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/KivAudio.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneGrandOpening.h"
#include "game/cutscenes/PropZelmStar.h"
#include "support/SceneLog.h"

using namespace scenelog;

TEST(CutsceneGrandOpening, TheCameraGlidesToTheFinishedStarAndItsBobbingSignWhileTheNarratorWarnsUs) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneGrandOpening scene;
  EXPECT_EQ(scene.star->stage.skin, kiv->pResourceManager->get<Skin>("introZelmStar:5")) << "stage 3";
  EXPECT_FLOAT_EQ(scene.star->position.x, -800.0f);
  EXPECT_FLOAT_EQ(scene.star->partOffset.target.x, -30.0f) << "the last part slides into place";
  EXPECT_FLOAT_EQ(scene.star->partOffset.target.y, 55.0f);
  EXPECT_EQ(scene.sign->skin, kiv->pResourceManager->get<Skin>("grandOpening:0"));
  EXPECT_FLOAT_EQ(scene.sign->position.x, 0.0f) << "placed by the first tick";

  // The star's music, even over the stream of the scene before.
  kiv->pKivAudio->playMusic(ContextCutscene::findMusic("musicTheme"));
  scene.onEnter(1);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicZelm"));

  // Zeroed here so that the 1 found at 45 s must have been set during the run.
  stack.pTransition->target = 0.0f;
  float cameraAt5 = 0.0f;
  // The limit of 1e9 seconds is out of reach, so the run ends with the scene. Comparing t with ==
  // works because ticks are sixteenths of a second, which a double holds exactly.
  const Log log = play(c, scene, 1e9, [&](double t) {
    EXPECT_FLOAT_EQ(scene.sign->position.x, -960.0f);
    EXPECT_NEAR(scene.sign->position.y, -180.0f + 4.0f * std::cos(t), 1e-4) << t;
    if (t == 5.0) cameraAt5 = scene.getCamera()->position.x;
    if (t == 10.0625) {
      EXPECT_NEAR(scene.getCamera()->position.x, -800.0f, 0.5f) << "on the star after 10 s";
    }
    if (t == 44.9375) {
      EXPECT_EQ(stack.pTransition->target, 0.0f);
    } else if (t == 45.0) {
      EXPECT_EQ(stack.pTransition->target, 1.0f);
      EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr);
    }
  });
  // Easing out as 1 - (1 - u)² gives 0.75 at u = 0.5. Of 800 units that is 600, the middle of this
  // window; an even pace would give 400.
  EXPECT_LT(cameraAt5, -500.0f) << "quadratic out: three quarters of the way after half the time";
  EXPECT_GT(cameraAt5, -700.0f);
  EXPECT_DOUBLE_EQ(scene.time, CutsceneGrandOpening::END);
  expectSaid(log, {{10, 1},
                   {14, 1, 1, "The Zelm-Star\x99 is finished!"},
                   {18, 1},
                   {18, 2},
                   {23, 1},
                   {27, 1},
                   {31, 1},
                   {35, 1},
                   {40, 1}});
  expectHeard(log, {});
}
