// A new game's opening as its player meets it: the client builds the first stack's scenes and
// plays them one after another on its own clock, then the game's first star system begins.
#include <gtest/gtest.h>

#include "engine/audio/KivAudio.h"
#include "engine/core/Kiv.h"
#include "game/core/GameController.h"
#include "game/core/RootObject.h"
#include "game/cutscenes/CutsceneGalaxyZoom.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneZelmStarReveal.h"
#include "game/frontend/OverlayStack.h"
#include "support/GameWorld.h"
#include "support/Session.h"

namespace {

OverlayStack* stackOf(NetRole& role) {
  RootObject* root = rootOf(role);
  return root != nullptr ? dynamic_cast<OverlayStack*>(root->getOverlay()) : nullptr;
}

}  // namespace

TEST(CutsceneOpening, ANewGameOpensWithTheGalaxyMapTheIntroAndTheRevealThenThePrologueBegins) {
  Session s(11, LossyLink::Faults{}, 1, true);
  s.setFrameLength(0.05);
  Client& c = s.addClient();
  ASSERT_TRUE(
      s.runUntil([&] { return stackOf(c) != nullptr && stackOf(c)->currentScene() != nullptr; }, 10.0));
  OverlayStack* stack = stackOf(c);
  EXPECT_EQ(stack->stackNumber, 1);
  ASSERT_EQ(stack->sceneCount(), 3);
  Context* zoom = stack->currentScene();
  EXPECT_NE(dynamic_cast<CutsceneGalaxyZoom*>(zoom), nullptr);
  EXPECT_NE(dynamic_cast<CutsceneIntro*>(zoom->nextSibling()), nullptr);
  EXPECT_NE(dynamic_cast<CutsceneZelmStarReveal*>(zoom->nextSibling()->nextSibling()), nullptr);

  s.run(1.0);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicTheme")) << "the galaxy map's";
  ASSERT_TRUE(
      s.runUntil([&] { return dynamic_cast<CutsceneIntro*>(stack->currentScene()) != nullptr; }, 20.0));
  EXPECT_NEAR(stack->time, 18.5, 0.5) << "the galaxy map lasts 18.5 s";
  ASSERT_TRUE(s.runUntil(
      [&] { return dynamic_cast<CutsceneZelmStarReveal*>(stack->currentScene()) != nullptr; }, 100.0));
  EXPECT_NEAR(stack->time, 18.5 + 98.0, 1.0) << "the intro 98 s";
  EXPECT_EQ(rootOf(*s.server)->getGameController()->chapter, 0) << "the prologue waits";

  // The last scene's end ends the stack for everybody, and the prologue's star system starts.
  ASSERT_TRUE(s.runUntil([&] { return stackOf(c) == nullptr && stackOf(*s.server) == nullptr; }, 50.0));
  EXPECT_GT(s.now(), 18.5 + 98.0 + 45.25);
  ASSERT_TRUE(s.runUntil(
      [&] {
        GameController* gc = rootOf(c)->getGameController();
        return gc != nullptr && gc->state == GameController::SYSTEM_START;
      },
      10.0));
}
