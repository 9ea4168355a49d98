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
#include "support/SeenShots.h"
#include "support/Session.h"
#include "support/WaveLog.h"

namespace {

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
        session(17, LossyLink::Faults{0.05, 0.02, 0.02, 0.02}, 4, true),
        players(session.addClients({"Ann", "Bob", "Cy", "Dee"})) {
    session.setFrameLength(0.05);
  }

  void frame() {
    session.frame();
    for (NetRole* role : session.roles()) {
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
    return runFramesUntil(done, seconds, [this] { frame(); });
  }

  Tally tallyOf(NetRole& role) {
    GameController* gc = controllerOf(role);
    GameStatistics w = countedSoFar(role);
    Tally t{w.shotsFired,
            w.shotsImpacted,
            w.enemiesKilled,
            w.damageDealt,
            gc->waveNumber * 100 + gc->state,
            role.idCounter,
            {},
            {}};
    for (Client* c : players) t.scores.push_back(playerOf(role, c->hostUID)->score);
    for (const auto& [id, object] : role.getObjectMap())
      if (object->getRuntimeClass()->isKindOf(&Enemy::classRecord)) t.enemies.insert(id);
    return t;
  }

  bool inFlight() { return session.anyInLayer(GameController::PLAYER_SHOT_LAYER); }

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
  ASSERT_TRUE(v.runUntil([&] { return s.allInState(GameController::SYSTEM_START); }, 300.0));
  setNextWave(s.roles(), 1, 0);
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
      [&] { return s.clientsAgree([&](NetRole& role) { return v.tallyOf(role); }, server); }, 10.0))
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
  for (Client* c : v.players) ASSERT_NO_FATAL_FAILURE(expectShotsAsMade(made, v.shots[c]));
}
