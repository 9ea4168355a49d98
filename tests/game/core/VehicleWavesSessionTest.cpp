// The missile-strike, egg-ship and saucer waves of the schedule played headless over a lossy link
// by two players whose ships take shots at the wave's vehicles: every machine makes the same
// objects and ends the wave with the same scores and lives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Kiv.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/RocketGuided.h"
#include "game/enemies/TargetArea.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/WaveLog.h"

namespace {

using S = GameController::State;

bool isVehicle(KivBase* k) {
  return dynamic_cast<RocketGuided*>(k) != nullptr || dynamic_cast<EggShip*>(k) != nullptr ||
         dynamic_cast<FlyingSaucer*>(k) != nullptr;
}

// The first of the wave's vehicles in the field that is still alive, depth first.
Enemy* firstTarget(KivBase* node) {
  for (KivBase* c = node->firstChild(); c != nullptr; c = c->nextSibling()) {
    if (isVehicle(c)) {
      auto* e = static_cast<Enemy*>(c);
      if (!e->bDead && e->health > 0 && std::abs(e->position.x) < 380.0f && std::abs(e->position.y) < 280.0f)
        return e;
    }
    if (Enemy* inner = firstTarget(c)) return inner;
  }
  return nullptr;
}

struct Wave {
  explicit Wave(uint32_t seed)
      : session(seed, LossyLink::Faults{0.1, 0.05, 0.02, 0.02}, 4),
        ann(session.addClient(Session::playerNamed("Ann"))),
        bob(session.addClient(Session::playerNamed("Bob"))) {}

  // The wave started on every machine as the game's flow starts it, then played to its end, the
  // ships shooting down the vehicles in turn on the server every half second.
  void play(int chapter, int index) {
    setNextWave(session.roles(), chapter, index);
    GameController* server = controllerOf(*session.server);
    {
      OnRole on(*session.server);
      for (Client* c : {&ann, &bob}) playerOf(*session.server, c->hostUID)->setLives(99);
      firstId = nextId(*session.server);
      server->setState(S::WAVE_START, 0.0);
    }
    ASSERT_TRUE(session.runUntil([&] { return server->state == S::WAVE_START; }, 1.0));
    lastId = nextId(*session.server) - 1;
    made[0] = creationsSince(*session.server, firstId);
    for (int i = 1; i <= 2; ++i) {
      Client& c = i == 1 ? ann : bob;
      ASSERT_TRUE(
          session.runUntil([&] { return c.lookupObject(static_cast<uint32_t>(lastId)) != nullptr; }, 5.0));
      for (const Creation& k : creationsSince(c, firstId))
        if (k.id <= lastId) made[i].push_back(k);
    }
    double nextShot = session.now() + 0.5;
    int turn = 0;
    bool ended = session.runUntil(
        [&] {
          if (session.now() >= nextShot) {
            nextShot += 0.5;
            OnRole on(*session.server);
            Enemy* target = firstTarget(server->getLayer(GameController::ENEMY_LAYER));
            PlayerObject* ship = shipOf(*session.server, (turn++ % 2 == 0 ? ann : bob).hostUID);
            if (target != nullptr && ship != nullptr) {
              // A rocket goes down at one shot, the others take several.
              int amount = dynamic_cast<RocketGuided*>(target) != nullptr ? 1 << 20 : 400;
              target->takeDamage(ship, amount, 0, target->position, target->firstTargetArea());
              ++shots;
            }
          }
          return session.allInState(S::WAVE_END);
        },
        240.0);
    ASSERT_TRUE(ended) << "the wave ran to its end on every machine";
  }

  Session session;
  Client& ann;
  Client& bob;
  int32_t firstId = 0, lastId = 0;
  std::vector<Creation> made[3];
  int shots = 0;
};

TEST(VehicleWavesSession, TheVehicleWavesEndAlikeOnEveryMachine) {
  const struct {
    int chapter, index;
    const char* name;
  } waves[] = {
      {1, 4, "missile strike from above"},
      {3, 4, "egg-ship fly-by"},
      {8, 2, "missile strike from the sides"},
      {12, 1, "saucers"},
  };
  for (const auto& w : waves) {
    SCOPED_TRACE(w.name);
    Wave wave(5u + static_cast<uint32_t>(w.chapter));
    ASSERT_TRUE(wave.session.runUntilInPlay(wave.ann));
    ASSERT_TRUE(wave.session.runUntilInPlay(wave.bob));
    wave.play(w.chapter, w.index);
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_GT(wave.made[0].size(), 10u);
    EXPECT_EQ(wave.made[1], wave.made[0]) << "Ann's machine made the same wave";
    EXPECT_EQ(wave.made[2], wave.made[0]) << "Bob's machine made the same wave";
    EXPECT_GT(wave.shots, 5);
    int scored = 0;
    for (Client* c : {&wave.ann, &wave.bob}) {
      PlayerInfo* truth = playerOf(*wave.session.server, c->hostUID);
      scored += truth->score > 0 ? 1 : 0;
      for (Client* seer : {&wave.ann, &wave.bob}) {
        PlayerInfo* seen = playerOf(*seer, c->hostUID);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->score, truth->score) << truth->name << " as " << seer->hostUID << " saw it";
        EXPECT_EQ(seen->lives, truth->lives) << truth->name;
      }
    }
    EXPECT_EQ(scored, 2) << "both players shot something down";
  }
}

}  // namespace
