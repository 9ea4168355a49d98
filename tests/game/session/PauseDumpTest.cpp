// The state file of a pause, written by a local game in the screen stack frame by frame on a fake
// clock: nothing while the game runs or before the pause has stood for its settle time, then the
// server's and the client's worlds, which agree, once.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/DataPath.h"
#include "engine/core/Kiv.h"
#include "engine/net/Client.h"
#include "engine/net/Server.h"
#include "engine/screen/ContextManager.h"
#include "game/core/RootObject.h"
#include "game/frontend/OverlayPauseMenu.h"
#include "game/session/ContextNetManager.h"
#include "game/session/PauseDump.h"
#include "platform/Fs.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/InputState.h"
#include "support/PauseFile.h"
#include "support/Session.h"
#include "support/TestEngine.h"

namespace {

constexpr double FRAME = 0.01;
constexpr int kEscape = 1;

struct LocalGame {
  LocalGame() {
    kiv->timer.period = FRAME;
    net = new ContextNetManager(ContextNetManager::MODE_LOCAL, false);
    currentSessionManager = net;
    stack.push(net);
  }
  ~LocalGame() { delete net; }

  void frame() {
    ++kiv->frames;
    clock.advance(FRAME);
    kiv->timer.wait();
    stack.tickFrame(0.0, 0.0);
    dump.afterFrame();
    holdInput();
  }
  bool runUntil(const std::function<bool()>& done, double seconds) {
    return runFramesUntil(done, seconds, [this] { frame(); });
  }
  OverlayPauseMenu* pauseMenu() {
    RootObject* root =
        net->client != nullptr && net->client->root != nullptr ? rootOf(*net->client) : nullptr;
    return root != nullptr ? dynamic_cast<OverlayPauseMenu*>(root->getOverlay()) : nullptr;
  }
  bool dumped() const { return plat::fs::exists(path); }

  FakeClock clock;
  TestEngine engine;
  GameDataLoaded data;
  ContextManager stack;
  ContextNetManager* net = nullptr;
  const std::string path = getDataPath() + "pause.txt";
  PauseDump dump{path};
};

}  // namespace

TEST(PauseDump, APauseThatHasStoodIsWrittenOnceWithTheServerAndTheClientAgreeing) {
  LocalGame g;
  ASSERT_TRUE(g.runUntil(
      [&] { return g.net->state == ContextNetManager::PLAYING && g.net->client->root != nullptr; }, 5.0));
  g.runUntil([] { return false; }, 1.0);
  EXPECT_FALSE(g.dumped()) << "no pause yet";

  // Escape skips the story stacks of a new game, as a player does, then pauses it.
  for (int i = 0; i < 20 && g.pauseMenu() == nullptr; ++i) {
    pressKeys({kEscape});
    for (int f = 0; f < 5; ++f) g.frame();
    releaseInput();
    g.runUntil([&] { return g.pauseMenu() != nullptr; }, 1.5);
  }
  ASSERT_NE(g.pauseMenu(), nullptr);
  const double pausedAt = kiv->getTime();
  ASSERT_TRUE(g.runUntil([&] { return g.dumped(); }, PauseDump::SETTLE + 1.0));
  EXPECT_GE(kiv->getTime() - pausedAt, PauseDump::SETTLE - FRAME) << "written once the pause has stood";

  const std::string text = g.engine.readFile("pause.txt");
  const std::string server = blockOf(text, "[server]"), client = blockOf(text, "[client]");
  EXPECT_EQ(text.rfind("[server]\n", 0), 0u) << text;
  EXPECT_EQ(server.rfind("game wave ", 0), 0u) << text;
  EXPECT_NE(server.find("\nplayer 0 '"), std::string::npos) << text;
  EXPECT_NE(server.find("\nobject "), std::string::npos) << text;
  EXPECT_EQ(client, server) << "the machines agree";

  // Once per pause.
  ASSERT_TRUE(plat::fs::removeFile(g.path));
  g.runUntil([] { return false; }, PauseDump::SETTLE + 1.0);
  EXPECT_FALSE(g.dumped());
}
