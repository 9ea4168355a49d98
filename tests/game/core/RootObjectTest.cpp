#include <gtest/gtest.h>

#include "engine/net/Server.h"
#include "game/frontend/ContextOverlay.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

namespace {

struct Counter : KivBase {
  void tick(double t, double dt) override {
    ++ticks;
    KivBase::tick(t, dt);
  }
  int ticks = 0;
};

struct Started {
  TestEngine engine;
  Server server{NetRole::GAME_LOCAL, 4, NetSettings{}};
  RootObject* root;
  Started() {
    server.start();
    root = dynamic_cast<RootObject*>(server.root);
  }
  PlayerInfo* player(int number) {
    auto* p = new PlayerInfo();
    server.registerObject(p, 0);
    p->playerNumber = number;
    root->getPlayers()->addLast(p);
    return p;
  }
};

}  // namespace

TEST(RootObject, APlayerGetsTheLowestFreeId) {
  Started s;
  ASSERT_NE(s.root, nullptr);
  EXPECT_EQ(s.root->getAvailablePlayerID(), 0);
  s.player(0);
  s.player(2);
  EXPECT_EQ(s.root->getAvailablePlayerID(), 1);
  s.player(1);
  EXPECT_EQ(s.root->getAvailablePlayerID(), 3);
  for (int id = 3; id < RootObject::MAX_PLAYER_IDS; ++id) s.player(id);
  EXPECT_NE(fatalMessage([&] { s.root->getAvailablePlayerID(); }).find("No available player IDs!"),
            std::string::npos);
  EXPECT_EQ(s.root->countPlayers(), RootObject::MAX_PLAYER_IDS);
}

TEST(RootObject, AnOverlayFreezesAllButThePlayersAndGoesOnceForAnyNumberOfRequests) {
  Started s;
  auto* game = new Counter();
  s.server.registerObject(game, 0);
  s.root->add(game);
  auto* input = new Counter();
  s.server.registerObject(input, 0);
  s.root->getPlayers()->add(input);
  auto* first = new ContextOverlay();
  s.server.registerObject(first, 0);
  s.root->addOverlay(first);
  s.root->tick(0.0, 0.1);
  EXPECT_EQ(game->ticks, 0) << "the game stands still under an overlay";
  EXPECT_EQ(input->ticks, 1) << "the players' input keeps flowing";
  int firstId = first->UID;
  s.root->removeOverlayRequest(firstId);
  s.root->removeOverlayRequest(firstId);
  EXPECT_EQ(s.root->getOverlay(), nullptr);
  EXPECT_EQ(s.server.lookupObject(static_cast<uint32_t>(firstId)), nullptr) << "deleted on every machine";
  auto* second = new ContextOverlay();
  s.server.registerObject(second, 0);
  s.root->addOverlay(second);
  s.root->removeOverlayRequest(firstId);
  EXPECT_EQ(s.root->getOverlay(), second) << "a request for an old overlay leaves the new one";
  s.root->tick(0.0, 0.1);
  EXPECT_EQ(game->ticks, 0);
  s.root->removeOverlay();
  s.root->tick(0.0, 0.1);
  EXPECT_EQ(game->ticks, 1);
}
