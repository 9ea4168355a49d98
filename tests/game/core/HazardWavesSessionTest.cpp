// The balloon wave and the egg-drone minefield played to their end by two players over a lossy
// link, their ships flying with fire held: every machine makes the same balloons and drones, counts
// the same pops, kills, damage and lost lives, and ends with the same scores and lives.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/GameController.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/VorpletBalloon.h"
#include "platform/Sys.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/WaveLog.h"

namespace {

using Vec3 = plat::math::Vec3;

struct Tally {
  int32_t spawned, killed, healthSpawned, damage, livesLost;
  struct Player {
    int32_t score, lives;
    bool operator==(const Player&) const = default;
  };
  std::vector<Player> players;
  bool operator==(const Tally&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tally& t) {
  os << "enemies " << t.killed << "/" << t.spawned << ", health " << t.healthSpawned << ", damage "
     << t.damage << ", lives lost " << t.livesLost;
  for (const Tally::Player& p : t.players) os << "; score " << p.score << " lives " << p.lives;
  return os;
}

struct WaveOverALossyLink {
  WaveOverALossyLink()
      : seeded((plat::sys::crtSrand(29), true)),
        session(31, LossyLink::Faults{0.1, 0.05, 0.02, 0.02}, 4, true),
        players(session.addClients({"Ann", "Bob"})) {
    session.setFrameLength(0.05);
  }
  ~WaveOverALossyLink() {
    session.beforeClientTick = nullptr;
    kiv->pKivInput->keyTable[fire] = 0;
    kiv->pKivInput->pointerDelta[0] = kiv->pKivInput->pointerDelta[1] = 0.0f;
  }

  // From the prologue's star system start straight into the wave, with lives to spare.
  bool reach(int chapter, int index) {
    bool started = session.runUntil(
        [&] { return session.allConnected() && session.allInState(GameController::SYSTEM_START); },
        300.0);  // the opening plays its story first
    if (!started) return false;
    setNextWave(session.roles(), chapter, index);
    {
      OnRole on(*session.server);
      for (Client* c : players) playerOf(*session.server, c->hostUID)->setLives(99);
    }
    return session.runUntil(
        [&] { return controllerOf(*session.server)->state == GameController::WAVE_RUNNING; }, 30.0);
  }

  // Fire held, each ship sweeping the bottom of the field on a path of its own, until the wave
  // has ended on the server; meanwhile every balloon and drone each machine has.
  bool playToTheEnd() {
    int32_t wave = controllerOf(*session.server)->waveNumber;
    kiv->pKivInput->keyTable[fire] = 0x80;
    std::map<const Client*, float> t;
    session.beforeClientTick = [&](Client& c) {
      float side = &c == players[0] ? 1.0f : -1.0f;
      auto pathAt = [side](float s) {
        return Vec3{side * 340.0f * std::sin(0.5f * s), -60.0f + 40.0f * std::sin(1.3f * s + side), 0.0f};
      };
      Vec3 from = pathAt(t[&c]);
      t[&c] += static_cast<float>(session.frameLength);
      Vec3 to = pathAt(t[&c]);
      kiv->pKivInput->pointerDelta[0] = to.x - from.x;
      kiv->pKivInput->pointerDelta[1] = to.y - from.y;
    };
    bool ended = session.runUntil(
        [&] {
          for (NetRole* role : session.roles()) {
            for (const auto& [id, object] : role->getObjectMap()) {
              if (dynamic_cast<VorpletBalloon*>(object) != nullptr || dynamic_cast<Bugle*>(object) != nullptr)
                seen[role].insert(id);
            }
          }
          return controllerOf(*session.server)->waveNumber == wave + 1;
        },
        200.0);
    kiv->pKivInput->keyTable[fire] = 0;
    session.beforeClientTick = nullptr;
    return ended;
  }

  Tally tallyOf(NetRole& role) {
    GameStatistics w = countedSoFar(role);
    Tally tally{w.enemiesSpawned, w.enemiesKilled, w.enemyHealthSpawned, w.damageDealt, w.livesLost, {}};
    for (Client* c : players) {
      PlayerInfo* info = playerOf(role, c->hostUID);
      tally.players.push_back({info->score, info->lives});
    }
    return tally;
  }

  // The last calls may still be on their way to a client.
  Tally settled() {
    Tally onServer = tallyOf(*session.server);
    session.runUntil(
        [&] { return session.clientsAgree([&](NetRole& role) { return tallyOf(role); }, onServer); }, 10.0);
    return onServer;
  }

  bool seeded;
  Session session;
  const int fire = SavedSettings::running->keyFire;
  std::vector<Client*> players;
  std::map<NetRole*, std::set<int32_t>> seen;
};

// The wave played to its end: its objects, the same on every machine, and its tally on the server,
// which every machine has come to.
void playWave(WaveOverALossyLink& w, int chapter, int index, size_t count, Tally& onServer) {
  ASSERT_TRUE(w.reach(chapter, index));
  ASSERT_TRUE(w.playToTheEnd()) << "shot down or gone by themselves";
  onServer = w.settled();
  EXPECT_EQ(w.seen[w.session.server.get()].size(), count);
  EXPECT_EQ(onServer.spawned, static_cast<int32_t>(count));
  for (Client* c : w.players) {
    EXPECT_EQ(w.tallyOf(*c), onServer) << "client " << c->hostUID;
    EXPECT_EQ(w.seen[c], w.seen[w.session.server.get()]) << "client " << c->hostUID;
  }
  EXPECT_GT(w.session.link->dropped, 0);
}

}  // namespace

// The first star system's third wave: twenty balloons with three or four balloons each, so that a
// creature dies only after several deaths, each of which every machine counts as a fresh health.
TEST(HazardWavesSession, TheBalloonWaveRunsToItsEndAlikeOnEveryMachine) {
  WaveOverALossyLink w;
  Tally onServer;
  ASSERT_NO_FATAL_FAILURE(playWave(w, 1, 2, 20, onServer));
  EXPECT_GT(onServer.killed, 0) << onServer;
  EXPECT_GT(onServer.healthSpawned, 20 * 100 + 100 * onServer.killed) << "balloons popped: " << onServer;
  for (const Tally::Player& p : onServer.players) EXPECT_GT(p.score, 0) << onServer;
}

// The second star system's fifth wave: twelve drones rising through the field and zapping across
// it; the ships flying among them lose lives and shoot some drones down.
TEST(HazardWavesSession, TheMinefieldRunsToItsEndAlikeOnEveryMachine) {
  WaveOverALossyLink w;
  Tally onServer;
  ASSERT_NO_FATAL_FAILURE(playWave(w, 2, 4, 12, onServer));
  EXPECT_GT(onServer.killed, 0) << onServer;
  EXPECT_GT(onServer.livesLost, 0) << "ships zapped or run into drones: " << onServer;
}
