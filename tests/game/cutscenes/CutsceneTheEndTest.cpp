/*
 * Carries one closing scene from its start to its end on a stepped clock and checks what it shows
 * and plays at each cue: the presenting line, the logo, the rolling credits, then the wipe and the
 * end of the music. Time runs forward and the same scene serves every check, so the checks have to
 * stay in the order of the story.
 */
#include <gtest/gtest.h>

#include "engine/audio/KivAudio.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/CutsceneTheEnd.h"
#include "game/frontend/ContextScroller.h"
#include "game/weapons/Logo.h"
#include "support/SceneLog.h"

using namespace scenelog;

TEST(CutsceneTheEnd, ThePresentedByLineTheLogoAndTheCreditsThatEndInTheEnd) {
  CutsceneClock c;
  ContextManager stack;
  CutsceneTheEnd scene;
  EXPECT_FLOAT_EQ(scene.getCamera()->position.x, 5600.0f) << "where the victory left the view";
  scene.onEnter(1);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicTheme"));

  // Each cue is bracketed by two stops one tick, 0.0625 s, apart: no text at 1.9375 s, the text at
  // 2 s. A cue that comes a tick early or late fails one of the two.
  c.runTo(scene, 1.9375);
  EXPECT_TRUE(childrenOf<TimedText>(*scene.layer).empty());
  c.runTo(scene, 2.0);
  std::vector<TimedText*> presented = childrenOf<TimedText>(*scene.layer);
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0]->text, "Ostrand studios presented");
  EXPECT_EQ(presented[0]->font, kiv->pResourceManager->get<FontQuad>("fontSmallOutline"));
  EXPECT_EQ(presented[0]->printFlags, 5u);
  EXPECT_FALSE(presented[0]->bShadow);
  EXPECT_EQ(presented[0]->colour & 0xFFFFFFu, 0xFFFFFFu) << "white, fading in";
  EXPECT_FLOAT_EQ(presented[0]->position.x, 5600.0f);
  EXPECT_EQ(presented[0]->lifetime, 3.0);
  EXPECT_EQ(presented[0]->fadeIn, 0.5);
  EXPECT_EQ(presented[0]->fadeOut, 0.5);

  c.runTo(scene, 5.9375);
  EXPECT_TRUE(childrenOf<Logo>(*scene.layer).empty());
  c.runTo(scene, 6.0);
  std::vector<Logo*> logo = childrenOf<Logo>(*scene.layer);
  ASSERT_EQ(logo.size(), 1u);
  EXPECT_EQ(logo[0]->bSecondLine, 1);
  EXPECT_FLOAT_EQ(logo[0]->position.x, 5600.0f);
  EXPECT_EQ(logo[0]->lifetime, 10.0);
  EXPECT_EQ(logo[0]->fadeIn, 1.0);
  EXPECT_EQ(logo[0]->fadeOut, 1.0);
  EXPECT_EQ(logo[0]->delay, 0.0);

  c.runTo(scene, 17.9375);
  EXPECT_EQ(scene.credits, nullptr);
  c.runTo(scene, 18.0);
  ASSERT_NE(scene.credits, nullptr);
  EXPECT_EQ(scene.textLayer->nextSibling(), scene.credits) << "after the narrator lines";
  // The credits, seven empty line pairs (each line with its darker copy) and the title "THE END"
  // last, drawn three times over.
  std::vector<TimedText*> lines = childrenOf<TimedText>(*scene.credits->pText);
  ASSERT_GT(lines.size(), 60u);
  // A second scroller holding nothing but the credits supplies their line count, so adding a name
  // to the credits doesn't break the sum below.
  ContextScroller creditsAlone;
  creditsAlone.addCredits();
  const size_t credited = childrenOf<TimedText>(*creditsAlone.pText).size();
  ASSERT_EQ(lines.size(), credited + 14 + 3);
  for (size_t i = credited; i < credited + 14; ++i) EXPECT_EQ(lines[i]->text, "") << i;
  for (size_t i = credited + 14; i < lines.size(); ++i) EXPECT_EQ(lines[i]->text, "THE END") << i;

  // "THE END" climbs into view before the picture closes.
  TimedText* theEnd = lines.back();
  // Set back to 0 so that the 1 found at 187 s must have been set during the run that follows.
  stack.pTransition->target = 0.0f;
  double seen = 0.0;
  // The limit lies far beyond the scene's length, so the scene runs until it finishes by itself.
  // Comparing t exactly works because multiples of 1/16 carry no rounding error in a double.
  play(c, scene, 1e9, [&](double t) {
    // Zero means not seen yet: the first tick above -300 is kept, and a title that doesn't climb
    // that far leaves 0, which fails the lower bound below.
    if (seen == 0.0 && theEnd->position.y > -300.0f) seen = t;
    if (t == 186.9375 || t == 187.0) {
      EXPECT_EQ(stack.pTransition->target, t == 187.0 ? 1.0f : 0.0f) << t;
    }
  });
  EXPECT_GT(seen, CutsceneTheEnd::CREDITS + 60.0) << "after the credits";
  EXPECT_LT(seen, 187.0);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr);
  EXPECT_DOUBLE_EQ(scene.time, CutsceneTheEnd::END);
}
