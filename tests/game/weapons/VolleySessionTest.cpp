// Four players over a lossy link, each holding fire with the top level of one volley weapon, into
// the first formation wave of the first star system: every machine makes the same shots under the
// same ids, and ends with the same kills and the same scores.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/Bullet.h"
#include "platform/Sys.h"
#include "support/GameWorld.h"
#include "support/Session.h"

namespace {

GameController* controllerOf(NetRole& role) {
  RootObject* root = rootOf(role);
  return root != nullptr ? root->getGameController() : nullptr;
}

// A shot as one machine saw it: its class and the network id of its owner.
struct Seen {
  const RuntimeClass* kind;
  int32_t owner;
  bool operator==(const Seen&) const = default;
};

// What every machine must agree on once the hits have all arrived.
struct Tally {
  int32_t fired, impacted, killed, damage, wave, nextId;
  std::vector<int32_t> scores;
  std::set<int32_t> enemies;  // the enemies still there, by id
  bool operator==(const Tally&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tally& t) {
  os << "wave " << t.wave << ": fired " << t.fired << ", impacted " << t.impacted << ", killed " << t.killed
     << ", damage " << t.damage << ", next id " << t.nextId << ", " << t.enemies.size() << " enemies, scores";
  for (int32_t s : t.scores) os << " " << s;
  return os;
}

struct Volleys {
  // The run-time library's generator (the server's own choices: attack pauses, drops) starts from a
  // seed of its own, whatever ran before in the process.
  Volleys()
      : seeded((plat::sys::crtSrand(23), true)),
        session(17, LossyLink::Faults{0.05, 0.02, 0.02, 0.02}, 4, true) {
    for (const char* name : {"Ann", "Bob", "Cy", "Dee"})
      players.push_back(&session.addClient(Session::playerNamed(name)));
    session.setFrameLength(0.05);
  }

  std::vector<NetRole*> roles() {
    std::vector<NetRole*> out{session.server.get()};
    for (Client* c : players) out.push_back(c);
    return out;
  }

  void frame() {
    session.frame();
    for (NetRole* role : roles()) {
      GameController* gc = controllerOf(*role);
      if (gc == nullptr) continue;
      for (KivBase* b = gc->getLayer(GameController::PLAYER_SHOT_LAYER)->firstChild(); b != nullptr;
           b = b->nextSibling()) {
        auto* bullet = dynamic_cast<Bullet*>(b);
        if (bullet == nullptr) continue;
        PlayerInfo* owner = bullet->findOwner();
        shots[role][bullet->UID] = {b->getRuntimeClass(), owner != nullptr ? owner->UID : 0};
      }
    }
  }

  bool runUntil(const std::function<bool()>& done, double seconds) {
    double end = session.now() + seconds;
    while (!done()) {
      if (session.now() >= end) return false;
      frame();
    }
    return true;
  }

  Tally tallyOf(NetRole& role) {
    GameController* gc = controllerOf(role);
    Tally t{gc->waveStats.shotsFired + gc->gameStats.shotsFired,
            gc->waveStats.shotsImpacted + gc->gameStats.shotsImpacted,
            gc->waveStats.enemiesKilled + gc->gameStats.enemiesKilled,
            gc->waveStats.damageDealt + gc->gameStats.damageDealt,
            gc->waveNumber * 100 + gc->state,
            role.idCounter,
            {},
            {}};
    for (Client* c : players) t.scores.push_back(playerOf(role, c->hostUID)->score);
    for (const auto& [id, object] : role.getObjectMap())
      if (object->getRuntimeClass()->isKindOf(&Enemy::classRecord)) t.enemies.insert(id);
    return t;
  }

  bool inFlight() {
    for (NetRole* role : roles())
      if (controllerOf(*role)->getLayer(GameController::PLAYER_SHOT_LAYER)->firstChild() != nullptr)
        return true;
    return false;
  }

  bool seeded;
  Session session;
  std::vector<Client*> players;
  std::map<NetRole*, std::map<int32_t, Seen>> shots;
};

}  // namespace

TEST(VolleySession, FourTopVolleysMakeTheSameShotsKillsAndScoresOnEveryMachine) {
  Volleys v;
  Session& s = v.session;
  // Every machine's controller waits at the start of the prologue's star system, after the story's
  // opening (the galaxy map, the intro and the reveal, 162 s); from there the first wave of the first
  // star system, a formation of 32 creatures, comes next.
  ASSERT_TRUE(v.runUntil(
      [&] {
        for (NetRole* role : v.roles()) {
          GameController* gc = controllerOf(*role);
          if (gc == nullptr || gc->state != GameController::SYSTEM_START) return false;
        }
        return true;
      },
      300.0));
  for (NetRole* role : v.roles()) {
    GameController* gc = controllerOf(*role);
    gc->chapter = 1;
    gc->waveIndex = 0;
    gc->waveNumber = 1;
  }
  ASSERT_TRUE(
      v.runUntil([&] { return controllerOf(*s.server)->state == GameController::WAVE_RUNNING; }, 30.0));
  const int32_t types[4] = {0, 1, 3, 6};
  {
    OnRole on(*s.server);
    for (size_t i = 0; i < v.players.size(); ++i)
      shipOf(*s.server, v.players[i]->hostUID)->installWeapon(types[i], 20);
  }
  int fire = SavedSettings::running->keyFire;
  kiv->pKivInput->keyTable[fire] = 0x80;
  for (double end = s.now() + 20.0; s.now() < end;) v.frame();
  kiv->pKivInput->keyTable[fire] = 0;
  ASSERT_TRUE(v.runUntil([&] { return !v.inFlight(); }, 10.0)) << "the last shots leave or hit";

  // The hits that were on their way have arrived everywhere once the tallies agree.
  Tally server = v.tallyOf(*s.server);
  ASSERT_TRUE(v.runUntil(
      [&] {
        server = v.tallyOf(*s.server);
        for (Client* c : v.players)
          if (!(v.tallyOf(*c) == server)) return false;
        return true;
      },
      10.0))
      << server << "\nthe first client: " << v.tallyOf(*v.players[0]);
  EXPECT_GT(server.killed, 10);
  EXPECT_GT(server.impacted, 30);
  for (int32_t score : server.scores) EXPECT_GT(score, 0) << "every player killed something";

  // Every shot made on the server reached every client under the same id, of the same class and
  // the same owner; a client sees nearly all of them in flight.
  const std::map<int32_t, Seen>& made = v.shots[s.server.get()];
  std::set<const RuntimeClass*> kinds;
  for (const auto& [id, seen] : made) kinds.insert(seen.kind);
  EXPECT_GE(kinds.size(), 4u) << "shots of every weapon";
  for (Client* c : v.players) {
    const std::map<int32_t, Seen>& there = v.shots[c];
    for (const auto& [id, seen] : there) {
      auto it = made.find(id);
      ASSERT_NE(it, made.end()) << "a shot the server never made, id " << id;
      EXPECT_EQ(it->second, seen) << "id " << id;
    }
    EXPECT_GT(there.size(), made.size() * 9 / 10);
  }
}
