// Two players over a lossy link collect what falls: the first wave's creatures shot down while the
// ships fly about under them, and presents shot open at the ships and beside them. The coins, food,
// gifts and power-ups that drop fly on every machine, and the server's collections and bounces
// leave every machine with the same lives, counters, scores and weapons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/Present.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/Weapon.h"
#include "platform/Sys.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/WaveLog.h"

namespace {

using Vec3 = plat::math::Vec3;

struct Counters {
  int32_t coinsSpawned, coinsCollected, foodSpawned, foodCollected, powerupsSpawned, powerupsCollected;
  struct Player {
    int32_t score, food, missiles, lives, weapon, level;
    bool operator==(const Player&) const = default;
  };
  std::vector<Player> players;
  bool operator==(const Counters&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Counters& c) {
  os << "coins " << c.coinsCollected << "/" << c.coinsSpawned << ", food " << c.foodCollected << "/"
     << c.foodSpawned << ", power-ups " << c.powerupsCollected << "/" << c.powerupsSpawned;
  for (const Counters::Player& p : c.players)
    os << "; score " << p.score << " food " << p.food << " missiles " << p.missiles << " lives " << p.lives
       << " weapon " << p.weapon << " at " << p.level;
  return os;
}

struct Drops {
  explicit Drops(bool gameRuns = false)
      : seeded((plat::sys::crtSrand(41), true)),
        session(43, LossyLink::Faults{0.1, 0.05, 0.02, 0.02}, 4, gameRuns),
        players(session.addClients({"Ann", "Bob"})) {}

  PlayerObject* serverShip(Client* c) { return shipOf(*session.server, c->hostUID); }

  // A present made on the server at the place and shot open at once, so that what it holds drops
  // there: coins, a small food and a weapon pickup.
  void shootOpenAt(const Vec3& at, int round) {
    OnRole on(*session.server);
    auto* box = new Present();
    session.server->registerObject(box, 0);
    box->construct(at, 0.0f, 0.0f, 0.5f);
    box->callNetPostReplicate();
    controllerOf(*session.server)->getLayer(GameController::ENEMY_LAYER)->add(box);
    box->setDrop(round % 2 == 0 ? Enemy::DROP_GIFT : Enemy::DROP_POWERUP, 1.0f, 1);
    box->setDrop(Enemy::DROP_FOOD_SMALL, 1.0f, 1);
    box->takeDamage(nullptr, 1 << 30, 0, box->position, box->firstTargetArea());
  }

  bool pickupsLeft() { return session.anyInLayer(GameController::PICKUP_LAYER); }

  Counters countersOf(NetRole& role) {
    GameStatistics w = countedSoFar(role);
    Counters c{w.coinsSpawned,
               w.coinsCollected,
               w.foodSpawned,
               w.foodCollected,
               w.powerupsSpawned,
               w.powerupsCollected,
               {}};
    for (Client* p : players) {
      PlayerInfo* info = playerOf(role, p->hostUID);
      Weapon* weapon = shipOf(role, p->hostUID)->getWeapon();
      c.players.push_back({info->score, info->food, info->missiles, info->lives,
                           weapon != nullptr ? weapon->type : -1,
                           weapon != nullptr ? weapon->powerLevel : -1});
    }
    return c;
  }

  bool seeded;
  Session session;
  std::vector<Client*> players;
};

}  // namespace

TEST(CollectibleSession, DropsCollectedByTwoShipsLeaveTheSameCountersOnEveryMachine) {
  Drops d;
  Session& s = d.session;
  ASSERT_TRUE(s.runUntil(
      [&] {
        if (!s.allConnected()) return false;
        for (Client* c : d.players) {
          PlayerObject* ship = d.serverShip(c);
          if (ship == nullptr || ship->state != PlayerObject::IN_PLAY) return false;
        }
        return true;
      },
      30.0));
  {
    OnRole on(*s.server);
    for (Client* c : d.players) d.serverShip(c)->getAddons()->clear();
    // Both come in at the same place: Bob's is moved over on the server, as his input would.
    d.serverShip(d.players[1])->truePosition.x += 250.0f;
  }
  s.run(0.1);
  // At the ship itself a drop is taken before it moves; beside it, it flies, falls and bounces
  // on every machine before a ship meets it or it comes to rest.
  for (int round = 0; round < 6; ++round) {
    for (Client* c : d.players) {
      Vec3 at = d.serverShip(c)->position;
      if (round >= 2) at = at + Vec3{round % 2 == 0 ? 40.0f : -40.0f, 80.0f, 0.0f};
      d.shootOpenAt(at, round);
    }
    s.run(0.4);
  }
  ASSERT_TRUE(s.runUntil([&] { return !d.pickupsLeft(); }, 30.0)) << "every drop collected or at rest";
  s.run(2.0);

  Counters onServer = d.countersOf(*s.server);
  EXPECT_GT(onServer.coinsCollected, 0);
  EXPECT_LT(onServer.coinsCollected, onServer.coinsSpawned) << "some came to rest uncollected";
  EXPECT_GT(onServer.foodCollected, 0);
  EXPECT_GT(onServer.powerupsCollected, 1);
  for (const Counters::Player& p : onServer.players) EXPECT_GT(p.score, 0) << onServer;
  for (Client* c : d.players) {
    EXPECT_EQ(d.countersOf(*c), onServer) << "client " << c->hostUID;
  }
  EXPECT_GT(s.link->dropped, 0);
}

namespace {

// Fire held, and each player's pointer on a path of its own: the ships sweep across the bottom of
// the field and up and down a little, out of step with each other.
struct Flying {
  explicit Flying(Drops& d) : drops(d) {
    kiv->pKivInput->keyTable[fire] = 0x80;
    drops.session.beforeClientTick = [this](Client& c) {
      float& t = clock[&c];
      Vec3 from = pathOf(c, t);
      t += static_cast<float>(drops.session.frameLength);
      Vec3 to = pathOf(c, t);
      kiv->pKivInput->pointerDelta[0] = to.x - from.x;
      kiv->pKivInput->pointerDelta[1] = to.y - from.y;
    };
  }
  ~Flying() {
    ceaseFire();
    drops.session.beforeClientTick = nullptr;
    kiv->pKivInput->pointerDelta[0] = kiv->pKivInput->pointerDelta[1] = 0.0f;
  }
  void ceaseFire() { kiv->pKivInput->keyTable[fire] = 0; }
  Vec3 pathOf(const Client& c, float t) const {
    float side = &c == drops.players[0] ? 1.0f : -1.0f;
    return {side * 340.0f * std::sin(0.7f * t),
            -80.0f * std::min(t / 2.0f, 1.0f) + 25.0f * std::sin(1.7f * t + side), 0.0f};
  }
  const int fire = SavedSettings::running->keyFire;
  Drops& drops;
  std::map<const Client*, float> clock;
};

}  // namespace

TEST(CollectibleSession, AWaveOfCreaturesShotDownWhileTwoShipsFlyEndsWithTheSameCountersEverywhere) {
  Drops d(true);
  Session& s = d.session;
  s.setFrameLength(0.05);
  // The first wave of the first star system comes next from the prologue's star system start: a
  // formation of creatures that fly in over the ships.
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected() && s.allInState(GameController::SYSTEM_START); },
                         300.0));  // the opening plays its story first
  setNextWave(s.roles(), 1, 0);
  ASSERT_TRUE(
      s.runUntil([&] { return controllerOf(*s.server)->state == GameController::WAVE_RUNNING; }, 30.0));
  {
    // The default gun at its lowest level, as the first star system's story gives it after the
    // prologue's.
    OnRole on(*s.server);
    for (Client* c : d.players) d.serverShip(c)->installWeapon(0, 0);
  }
  {
    Flying flying(d);
    ASSERT_TRUE(s.runUntil([&] { return controllerOf(*s.server)->waveNumber == 2; }, 120.0))
        << "the ships shot the whole wave down";
    flying.ceaseFire();
    ASSERT_TRUE(s.runUntil([&] { return !d.pickupsLeft(); }, 30.0)) << "every drop collected or gone";
  }

  // The last collections may still be on their way to a client.
  Counters onServer = d.countersOf(*s.server);
  s.runUntil([&] { return s.clientsAgree([&](NetRole& role) { return d.countersOf(role); }, onServer); },
             10.0);
  for (Client* c : d.players) EXPECT_EQ(d.countersOf(*c), onServer) << "client " << c->hostUID;
  EXPECT_GT(onServer.foodSpawned, 20) << onServer;
  EXPECT_GT(onServer.foodCollected, 0) << onServer;
  EXPECT_LT(onServer.foodCollected, onServer.foodSpawned) << "some came to rest uncollected";
  for (const Counters::Player& p : onServer.players) {
    EXPECT_GT(p.food + 50 * p.missiles, 0) << "each ship collected food: " << onServer;
    EXPECT_GT(p.score, 0) << onServer;
  }
  EXPECT_GT(s.link->dropped, 0);
}
