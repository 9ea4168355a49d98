// The whole story as a local player meets it: a game with empty waves from the prologue's stack to
// the end credits, every stack playing its scenes in the order of its table on the client, and the
// won game ending on the high-score path. Scenes are skipped, as a click would, once they have
// begun, but for the victory, which plays to its end, and the credits, which run until they scroll.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Kiv.h"
#include "game/core/GameController.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneTheEnd.h"
#include "game/cutscenes/CutsceneVictory.h"
#include "game/frontend/OverlayStack.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/Session.h"

namespace {

using S = GameController::State;

struct Played {
  int stack;
  std::string scene;  // its class's name
  bool operator==(const Played&) const = default;
};

void PrintTo(const Played& p, std::ostream* os) {
  *os << "stack " << p.stack << ": " << p.scene;
}

std::string classNameOf(const Context& scene) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(scene).name(), nullptr, nullptr, &status), std::free);
  return status == 0 ? name.get() : typeid(scene).name();
}

OverlayStack* stackOf(NetRole& role) {
  RootObject* root = rootOf(role);
  return root != nullptr ? dynamic_cast<OverlayStack*>(root->getOverlay()) : nullptr;
}

// What every stack plays, in order: every scene its table names.
std::vector<Played> theWholeStory() {
  std::vector<Played> all;
  for (int stack = OverlayStack::FIRST_STACK; stack <= OverlayStack::LAST_STACK; ++stack)
    for (const OverlayStack::SceneEntry& entry : OverlayStack::scenesOf(stack))
      all.push_back({stack, entry.className});
  return all;
}

}  // namespace

TEST(CutsceneStorySession, AWonGamePlaysEveryStackInOrderFromThePrologueToTheCreditsThenEnds) {
  FakeClock clock;
  TestEngine engine;
  loadGameData();
  Session s(clock, engine, 5, LossyLink::Faults{}, 4, true);
  Client& client = s.addClient(Session::playerNamed("Ann"));
  s.setFrameLength(0.05);
  const std::vector<Played> story = theWholeStory();
  ASSERT_EQ(story.back(), (Played{14, "CutsceneTheEnd"}));
  ASSERT_EQ(story[story.size() - 2], (Played{14, "CutsceneVictory"}));

  std::vector<Played> played;
  const Context* current = nullptr;
  double lastTime = 0.0;
  double victoryLasted = 0.0, creditsAt = 0.0;
  int stacksSeen = 0;
  const OverlayStack* lastStack = nullptr;
  auto look = [&] {
    OverlayStack* stack = stackOf(client);
    if (stack != nullptr && stack != lastStack) ++stacksSeen;
    lastStack = stack;
    Context* scene = stack != nullptr ? stack->currentScene() : nullptr;
    if (scene == nullptr) {
      current = nullptr;
      return;
    }
    if (scene != current || scene->time < lastTime)
      played.push_back({stack->stackNumber, classNameOf(*scene)});
    current = scene;
    lastTime = scene->time;
    if (auto* victory = dynamic_cast<CutsceneVictory*>(scene)) {
      victoryLasted = victory->time;  // to its end
    } else if (auto* end = dynamic_cast<CutsceneTheEnd*>(scene)) {
      if (end->credits != nullptr && creditsAt == 0.0) creditsAt = end->time;
      if (end->time >= CutsceneTheEnd::CREDITS + 5.0) end->bFinished = true;
    } else if (scene->time >= 0.5) {
      scene->bFinished = true;  // the player clicks it away
    }
  };
  // Whatever a wave brings is taken away at once, so every wave ends as it runs.
  auto emptyTheWave = [&] {
    GameController* gc = controllerOf(*s.server);
    KivBase* enemies = gc != nullptr ? gc->getLayer(GameController::ENEMY_LAYER) : nullptr;
    if (enemies == nullptr || enemies->firstChild() == nullptr) return;
    OnRole on(*s.server);
    enemies->clear();
  };
  ASSERT_TRUE(s.runUntil(
      [&] {
        emptyTheWave();
        look();
        return client.quitReason != 0;
      },
      6000.0));

  EXPECT_EQ(played, story);
  EXPECT_GT(played.size(), 20u);
  EXPECT_EQ(stacksSeen, OverlayStack::LAST_STACK) << "every stack";
  EXPECT_NEAR(victoryLasted, CutsceneVictory::END - 0.05, 0.051) << "the victory plays to its end";
  EXPECT_DOUBLE_EQ(creditsAt, CutsceneTheEnd::CREDITS) << "then the credits at once";

  // The end of the game: "Game over." on both, the game's score in the local table.
  GameController* gc = rootOf(*s.server)->getGameController();
  EXPECT_EQ(gc->chapter, GameController::COMPLETED);
  EXPECT_EQ(gc->state, S::END);
  EXPECT_EQ(client.quitReason, 3);
  EXPECT_EQ(client.getQuitReasonText(), "Game over.");
  EXPECT_EQ(s.server->quitReason, 3);
  EXPECT_GE(ProfileManager::running->newestHighScore, 0) << "a place in the high scores to show";
  EXPECT_EQ(ProfileManager::running->getCurrent().statistics.gamesCompleted, 1);
}
