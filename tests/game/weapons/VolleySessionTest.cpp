// Four players over a lossy link, each holding fire with a weapon of its own (the volleys, the
// beams) into the first formation wave of the first star system, one of them launching the missile
// or laying the mine in mid-wave: every machine makes the same shots under the same ids, ends with
// the same kills and the same scores, and only the clients show the blast.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/input/KivInput.h"
#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextBlender.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectFlareBurst.h"
#include "game/weapons/EffectShockwave.h"
#include "game/weapons/SuperMine.h"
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

// What every machine must agree on once the hits have all arrived. The lock-on beams' shots are
// counted by the server alone (the clients hear only of their hits and their targets), so the shots
// fired are compared where no such beam fired.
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

// The children of a node that are of the class.
template <class T>
size_t countOf(const KivBase* node) {
  size_t n = 0;
  for (KivBase* c = node->firstChild(); c != nullptr; c = c->nextSibling())
    n += dynamic_cast<T*>(c) != nullptr;
  return n;
}

// A shake of the field's camera.
struct Shake {
  double amplitude, duration;
  auto operator<=>(const Shake&) const = default;
};

// What a machine showed of the super weapons: the blast's rings by colour (red, green and blue), the most
// puffs of one fireball, the mines that flared (by id) and the shakes of the field's camera.
struct Blasts {
  std::set<uint32_t> rings;
  size_t fireball = 0;
  std::set<int32_t> flares;
  std::set<Shake> shakes;
  bool operator==(const Blasts&) const = default;

  void look(GameController& gc) {
    for (KivBase* e = gc.getLayer(GameController::EFFECT_LAYER)->firstChild(); e != nullptr;
         e = e->nextSibling()) {
      // Its colour, whatever it has faded to.
      if (auto* ring = dynamic_cast<EffectShockwave*>(e)) rings.insert(ring->colour & 0x00FFFFFFu);
      if (dynamic_cast<EffectExplosion*>(e) != nullptr) fireball = std::max(fireball, countOf<KivBase>(e));
    }
    auto* camera = static_cast<CameraSequence*>(gc.getWorld()->getCamera());
    if (camera->shakeTime < camera->shakeDuration)
      shakes.insert({camera->shakeAmplitude, camera->shakeDuration});
  }
};

std::ostream& operator<<(std::ostream& os, const Blasts& b) {
  os << "rings";
  for (uint32_t colour : b.rings) os << " " << std::hex << colour << std::dec;
  os << ", a fireball of " << b.fireball << " puffs, " << b.flares.size() << " flaring mines, shakes";
  for (const Shake& s : b.shakes) os << " " << s.amplitude << " for " << s.duration;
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
        auto* bullet = dynamic_cast<GameObject*>(b);
        if (bullet == nullptr || b->UID <= 0) continue;
        PlayerInfo* owner = bullet->findOwner();
        shots[role][bullet->UID] = {b->getRuntimeClass(), owner != nullptr ? owner->UID : 0};
        if (dynamic_cast<SuperMine*>(b) != nullptr && countOf<EffectFlareBurst>(b) > 0)
          blasts[role].flares.insert(b->UID);
      }
      blasts[role].look(*gc);
    }
  }

  bool runUntil(const std::function<bool()>& done, double seconds) {
    return runFramesUntil(done, seconds, [this] { frame(); });
  }

  Tally tallyOf(NetRole& role, bool countFired) {
    GameController* gc = controllerOf(role);
    GameStatistics w = countedSoFar(role);
    Tally t{countFired ? w.shotsFired : 0,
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
  std::map<NetRole*, Blasts> blasts;
};

enum class Super { NONE, MISSILE, MINE };

struct Row {
  const char* what;
  int32_t types[4], levels[4];
  Super super;  // launched by the first player in mid-wave
  int32_t detail;
  size_t shotKinds;  // of the shots in flight, at least
  Blasts shown;      // on every client (the server shows nothing), but for the mines that flared
  bool mineFlares = false;
};

constexpr uint32_t kMissileRing = 0xFF8000, kMineRing = 0x00C0FF;
const Shake kBlastShake{0.15, 0.75};

const Row kRows[] = {
    {"four top volleys", {0, 1, 3, 6}, {20, 20, 20, 20}, Super::NONE, 1, 4, {}},
    {"the beams, the laser also at level 9, and a missile",
     {2, 4, 5, 2},
     {20, 20, 20, 9},
     Super::MISSILE,
     1,
     1,
     {{kMissileRing}, 40, {}, {kBlastShake}}},
    {"the beams and a missile at the lowest detail",
     {2, 4, 5, 2},
     {20, 20, 20, 9},
     Super::MISSILE,
     0,
     1,
     {{}, 10, {}, {kBlastShake}}},
    {"the volleys and a mine",
     {0, 1, 3, 6},
     {20, 20, 20, 20},
     Super::MINE,
     1,
     4,
     {{kMineRing}, 0, {}, {kBlastShake}},
     true},
    {"the volleys and a mine at the lowest detail",
     {0, 1, 3, 6},
     {20, 20, 20, 20},
     Super::MINE,
     0,
     4,
     {{}, 0, {}, {kBlastShake}}},
};

// The detail option and the mine's unlock as the row asks, put back however it ends.
struct RowSettings {
  explicit RowSettings(const Row& row)
      : detail(SavedSettings::running->detailLevel),
        mine(ProfileManager::running->getCurrent().unlockEnabled[5]) {
    SavedSettings::running->detailLevel = row.detail;
    ProfileManager::running->getCurrent().unlockEnabled[5] = row.super == Super::MINE ? 1 : 0;
  }
  ~RowSettings() {
    SavedSettings::running->detailLevel = detail;
    ProfileManager::running->getCurrent().unlockEnabled[5] = mine;
  }
  int32_t detail, mine;
};

}  // namespace

TEST(VolleySession, EveryWeaponMakesTheSameShotsKillsAndScoresOnEveryMachine) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    Volleys v;
    RowSettings settings(row);
    Session& s = v.session;
    // Every machine's controller waits at the start of the prologue's star system, after the
    // story's opening (the galaxy map, the intro and the reveal, 162 s); from there the first wave
    // of the first star system, a formation of 32 creatures, comes next.
    ASSERT_TRUE(v.runUntil([&] { return s.allInState(GameController::SYSTEM_START); }, 300.0));
    setNextWave(s.roles(), 1, 0);
    ASSERT_TRUE(
        v.runUntil([&] { return controllerOf(*s.server)->state == GameController::WAVE_RUNNING; }, 30.0));
    bool lockOn = false;
    {
      OnRole on(*s.server);
      for (size_t i = 0; i < v.players.size(); ++i) {
        shipOf(*s.server, v.players[i]->hostUID)->installWeapon(row.types[i], row.levels[i]);
        lockOn = lockOn || row.types[i] == 4 || row.types[i] == 5;
        playerOf(*s.server, v.players[i]->hostUID)
            ->setSuperWeaponCount(i == 0 && row.super != Super::NONE ? 1 : 0);
      }
    }
    int fire = SavedSettings::running->keyFire, missile = SavedSettings::running->keyMissile;
    kiv->pKivInput->keyTable[fire] = 0x80;
    for (double end = s.now() + 20.0, launch = s.now() + 8.0; s.now() < end;) {
      // The key held for a second: every client reads it, only the first player has the weapon.
      kiv->pKivInput->keyTable[missile] = s.now() >= launch && s.now() < launch + 1.0 ? 0x80 : 0;
      v.frame();
    }
    kiv->pKivInput->keyTable[fire] = 0;
    kiv->pKivInput->keyTable[missile] = 0;
    ASSERT_TRUE(v.runUntil([&] { return !v.inFlight(); }, 10.0)) << "the last shots leave or hit";

    // The hits that were on their way have arrived everywhere once the tallies agree.
    Tally server = v.tallyOf(*s.server, !lockOn);
    ASSERT_TRUE(v.runUntil(
        [&] { return s.clientsAgree([&](NetRole& role) { return v.tallyOf(role, !lockOn); }, server); },
        10.0))
        << server << "\nthe first client: " << v.tallyOf(*v.players[0], !lockOn);
    EXPECT_GT(server.killed, 10);
    EXPECT_GT(server.impacted, 30);
    for (int32_t score : server.scores) EXPECT_GT(score, 0) << "every player killed something: " << server;

    // Every shot made on the server reached every client under the same id, of the same class and
    // the same owner; a client sees nearly all of them in flight.
    const std::map<int32_t, Seen>& made = v.shots[s.server.get()];
    std::set<const RuntimeClass*> kinds;
    for (const auto& [id, seen] : made) kinds.insert(seen.kind);
    EXPECT_GE(kinds.size(), row.shotKinds) << "shots of every weapon";
    for (Client* c : v.players) ASSERT_NO_FATAL_FAILURE(expectShotsAsMade(made, v.shots[c]));

    // The blast shows on the clients alone.
    EXPECT_EQ(v.blasts[s.server.get()], Blasts{}) << "on the server";
    for (Client* c : v.players) {
      Blasts& seen = v.blasts[c];
      EXPECT_EQ(seen.flares.size(), row.mineFlares ? 1u : 0u) << c->settings.playerName;
      seen.flares.clear();
      EXPECT_EQ(seen, row.shown) << c->settings.playerName;
    }
  }
}
