// The boss waves of the giant creatures, the mother hen, the clothed giants, the sphere ship and the saucers,
// played headless over a lossy link by two players holding fire with top-level weapons: each boss
// enters, passes its stages and dies alike on every machine, with the same shots under the same
// ids, and the same hits, kills and scores everywhere.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/BossClothes.h"
#include "game/enemies/BossMotherHen.h"
#include "game/enemies/BossSphereship.h"
#include "game/enemies/BossUfo.h"
#include "game/enemies/BossVorplet.h"
#include "game/enemies/BossZelmA.h"
#include "game/enemies/BossZelmB.h"
#include "game/enemies/Egg.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/BulletTaperRed.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/WeaponContinuous.h"
#include "platform/Sys.h"
#include "support/GameWorld.h"
#include "support/SeenShots.h"
#include "support/Session.h"
#include "support/WaveLog.h"

namespace {

// A boss as one machine saw it: its class and every stage it passed, in order.
struct BossSeen {
  const RuntimeClass* kind = nullptr;
  std::vector<int32_t> stages;
  bool operator==(const BossSeen&) const = default;
};

// What every machine must agree on once the hits have all arrived. A gift can hand a ship a lock-on
// beam, whose shots the server alone counts (the clients hear only of its hits and its targets): the
// shots fired are compared until one has been held.
struct Tally {
  int32_t fired, impacted, killed, damage, health, wave;
  std::vector<int32_t> scores;
  bool operator==(const Tally&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tally& t) {
  os << "wave " << t.wave << ": fired " << t.fired << ", impacted " << t.impacted << ", killed " << t.killed
     << ", damage " << t.damage << " of " << t.health << ", scores";
  for (int32_t s : t.scores) os << " " << s;
  return os;
}

std::ostream& operator<<(std::ostream& os, const BossSeen& b) {
  os << (b.kind != nullptr ? b.kind->name : "none") << ", stages";
  for (int32_t stage : b.stages) os << " " << stage;
  return os;
}

int32_t stageOf(KivBase* boss) {
  if (auto* hen = dynamic_cast<BossMotherHen*>(boss)) return hen->stage;
  if (auto* clothed = dynamic_cast<BossClothes*>(boss)) return clothed->garmentsLost;
  if (auto* shell = dynamic_cast<BossZelmA*>(boss)) return shell->stage;
  return 0;
}

struct Fight {
  // The run-time library's generator (the server's choices: destinations, attack pauses, drops)
  // starts from a seed of its own, whatever ran before in the process.
  Fight()
      : seeded((plat::sys::crtSrand(29), true)),
        session(31, LossyLink::Faults{0.05, 0.02, 0.02, 0.02}, 4, true),
        players(session.addClients({"Ann", "Bob"})) {
    session.setFrameLength(0.05);
  }

  void frame() {
    {
      // Lives enough for the fight: the eggs and bolts hit the ships too.
      OnRole on(*session.server);
      for (Client* c : players)
        if (PlayerInfo* pi = playerOf(*session.server, c->hostUID); pi != nullptr && pi->lives < 3)
          pi->setLives(5);
    }
    session.frame();
    for (Client* c : players)
      if (PlayerObject* ship = shipOf(*session.server, c->hostUID);
          ship != nullptr && ship->getWeapon() != nullptr)
        lockOnHeld = lockOnHeld || dynamic_cast<WeaponContinuous*>(ship->getWeapon()) != nullptr;
    for (NetRole* role : session.roles()) {
      GameController* gc = controllerOf(*role);
      if (gc == nullptr) continue;
      for (KivBase* group = gc->getLayer(GameController::ENEMY_LAYER)->firstChild(); group != nullptr;
           group = group->nextSibling())
        for (KivBase* k = group; k != nullptr; k = k == group ? group->firstChild() : k->nextSibling())
          if (auto* boss = dynamic_cast<Enemy*>(k); boss != nullptr && isBoss(boss)) look(*role, boss);
      for (KivBase* s = gc->getLayer(GameController::ENEMY_SHOT_LAYER)->firstChild(); s != nullptr;
           s = s->nextSibling())
        if (s->UID > 0) shots[role][s->UID] = s->getRuntimeClass();
    }
  }

  static bool isBoss(Enemy* e) {
    return dynamic_cast<BossVorplet*>(e) != nullptr || dynamic_cast<BossMotherHen*>(e) != nullptr ||
           dynamic_cast<BossSphereship*>(e) != nullptr || dynamic_cast<BossUfo*>(e) != nullptr ||
           dynamic_cast<BossZelmA*>(e) != nullptr || dynamic_cast<BossZelmB*>(e) != nullptr;
  }

  void look(NetRole& role, Enemy* boss) {
    BossSeen& seen = bosses[&role][boss->UID];
    seen.kind = boss->getRuntimeClass();
    int32_t now = stageOf(boss);
    if (seen.stages.empty() || seen.stages.back() != now) seen.stages.push_back(now);
  }

  bool runUntil(const std::function<bool()>& done, double seconds) {
    return runFramesUntil(done, seconds, [this] { frame(); });
  }

  Tally tallyOf(NetRole& role) {
    GameController* gc = controllerOf(role);
    GameStatistics w = countedSoFar(role);
    Tally t{lockOnHeld ? 0 : w.shotsFired,
            w.shotsImpacted,
            w.enemiesKilled,
            w.damageDealt,
            w.enemyHealthSpawned,
            gc->waveNumber * 100 + gc->state,
            {}};
    for (Client* c : players) t.scores.push_back(playerOf(role, c->hostUID)->score);
    return t;
  }

  // Every machine, waiting at the start of a star system, goes on to the chapter's boss wave (the
  // first wave in the first star system) and runs until it is under way.
  bool enterBossWave(int chapter) {
    setNextWave(session.roles(), chapter, chapter == 0 ? 0 : 9);
    return runUntil([&] { return controllerOf(*session.server)->state == GameController::WAVE_RUNNING; },
                    30.0);
  }

  // Both players hold fire with top-level weapons until the wave ends.
  bool fightToTheWavesEnd(double seconds) {
    {
      OnRole on(*session.server);
      const int32_t types[2] = {0, 6};
      for (size_t i = 0; i < players.size(); ++i)
        shipOf(*session.server, players[i]->hostUID)->installWeapon(types[i], 20);
    }
    int fire = SavedSettings::running->keyFire;
    kiv->pKivInput->keyTable[fire] = 0x80;
    bool ended = runUntil(
        [&] { return controllerOf(*session.server)->state != GameController::WAVE_RUNNING; }, seconds);
    kiv->pKivInput->keyTable[fire] = 0;
    return ended;
  }

  // Once the hits have all arrived every client's tally is the server's, which ends in `server`.
  bool talliesAgree(double seconds, Tally& server) {
    return runUntil(
        [&] { return session.clientsAgree([&](NetRole& role) { return tallyOf(role); }, server); }, seconds);
  }

  bool seeded;
  Session session;
  std::vector<Client*> players;
  bool lockOnHeld = false;  // since the game began: the game's totals count its shots from then on
  std::map<NetRole*, std::map<int32_t, BossSeen>> bosses;
  std::map<NetRole*, std::map<int32_t, const RuntimeClass*>> shots;
};

// A boss wave by its star system, with the number of bosses and the stages each passes.
struct FightRow {
  int chapter;
  size_t bosses;
  size_t stages;
  // Of game time to beat them: the ships stand where they came into play and fire.
  double seconds = 600.0;
};

// The fights in order, each from its star system's start to the wave's end; the enemy shots that
// every machine saw, by id and class.
void fightThrough(Fight& f, const std::vector<FightRow>& fights) {
  Session& s = f.session;
  for (const auto& fight : fights) {
    SCOPED_TRACE(fight.chapter);
    // Every machine's controller waits at the start of a star system (the first after the story's
    // opening, 162 s); from there its last wave, the boss, comes next.
    ASSERT_TRUE(f.runUntil([&] { return s.allInState(GameController::SYSTEM_START); }, 600.0));
    std::map<NetRole*, std::set<int32_t>> before;
    for (NetRole* role : s.roles())
      for (const auto& [id, seen] : f.bosses[role]) before[role].insert(id);
    ASSERT_TRUE(f.enterBossWave(fight.chapter));
    ASSERT_TRUE(f.fightToTheWavesEnd(fight.seconds)) << "the bosses are beaten";
    Tally server = f.tallyOf(*s.server);
    ASSERT_TRUE(f.talliesAgree(10.0, server)) << server << "\nthe first client: " << f.tallyOf(*f.players[0]);

    std::map<int32_t, BossSeen> fought;
    for (const auto& [id, seen] : f.bosses[s.server.get()])
      if (before[s.server.get()].count(id) == 0) fought[id] = seen;
    ASSERT_EQ(fought.size(), fight.bosses);
    for (const auto& [id, seen] : fought) {
      EXPECT_EQ(seen.stages.size(), fight.stages) << "boss " << id;
      for (Client* c : f.players) EXPECT_EQ(f.bosses[c][id], seen) << "boss " << id << " on a client";
    }
    for (Client* c : f.players) EXPECT_EQ(controllerOf(*c)->state == GameController::WAVE_RUNNING, false);
  }

  // Every enemy shot a client saw is the server's, under the same id and of the same class, and a
  // client sees nearly all of them.
  const auto& made = f.shots[s.server.get()];
  EXPECT_GT(made.size(), 100u);
  for (Client* c : f.players) ASSERT_NO_FATAL_FAILURE(expectShotsAsMade(made, f.shots[c]));
  Tally server = f.tallyOf(*s.server);
  for (int32_t score : server.scores) EXPECT_GT(score, 0) << "every player hit a boss";
}

}  // namespace

TEST(BossWavesSession, EachBossFightRunsAlikeOnEveryMachineFromItsEntryToItsDeath) {
  Fight f;
  fightThrough(f,
               {{0, 1, 1}, {2, 1, 9}, {3, 1, 8}, {5, 1, 1}, {6, 2, 1}, {8, 1, 10}, {9, 4, 1}, {11, 1, 12}});
}

// The four saucers, their arms firing every kind of their shots, alike on every machine.
TEST(BossWavesSession, EachSaucerFightRunsAlikeOnEveryMachineFromItsEntryToItsDeath) {
  Fight f;
  // The later saucers roam wide of the ships below and take long.
  fightThrough(f, {{1, 1, 1}, {4, 1, 1}, {7, 1, 1, 2400.0}, {10, 1, 1, 3000.0}});
  std::set<const RuntimeClass*> kinds;
  for (const auto& [id, kind] : f.shots[f.session.server.get()]) kinds.insert(kind);
  for (const RuntimeClass* kind : {&BulletThickLaser::classRecord, &BulletTaperRed::classRecord,
                                   &Egg::classRecord, &BulletPurpleBolt::classRecord})
    EXPECT_EQ(kinds.count(kind), 1u) << kind->name;
}

// The last star system's boss wave: the shell cracks four times and breaks, the core it frees is
// shot down, alike on every machine; then every machine hands over to the ending, the completed
// game and its closing story.
TEST(BossWavesSession, TheFinalBossIsBeatenAlikeOnEveryMachineAndTheGameEnds) {
  Fight f;
  Session& s = f.session;
  ASSERT_TRUE(f.runUntil([&] { return s.allInState(GameController::SYSTEM_START); }, 600.0));
  ASSERT_TRUE(f.enterBossWave(12));
  ASSERT_TRUE(f.fightToTheWavesEnd(900.0)) << "the final boss is beaten";
  Tally server = f.tallyOf(*s.server);
  ASSERT_TRUE(f.talliesAgree(2.0, server)) << server << "\nthe first client: " << f.tallyOf(*f.players[0]);

  // The shell through its five stages, then the core; the same on every machine.
  std::vector<BossSeen> fought;
  for (const auto& [id, seen] : f.bosses[s.server.get()]) fought.push_back(seen);
  ASSERT_EQ(fought.size(), 2u);
  EXPECT_EQ(fought[0].kind, &BossZelmA::classRecord);
  EXPECT_EQ(fought[0].stages, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(fought[1].kind, &BossZelmB::classRecord);
  for (Client* c : f.players) EXPECT_EQ(f.bosses[c], f.bosses[s.server.get()]);
  int32_t scores = 0;
  for (int32_t score : server.scores) scores += score;
  EXPECT_GT(scores, 2000000) << "the points of the shell and the core";

  // The states every machine passes from here, each once.
  std::map<NetRole*, std::vector<int32_t>> states;
  auto seenEnding = [&] {
    bool all = true;
    for (NetRole* role : s.roles()) {
      GameController* gc = controllerOf(*role);
      std::vector<int32_t>& mine = states[role];
      if (gc != nullptr && (mine.empty() || mine.back() != gc->state)) mine.push_back(gc->state);
      all = all && !mine.empty() && mine.back() >= GameController::ENDING_STORY;
    }
    return all;
  };
  ASSERT_TRUE(f.runUntil(seenEnding, 30.0));
  using S = GameController;
  for (NetRole* role : s.roles()) {
    std::vector<int32_t>& mine = states[role];
    if (mine.back() == S::END) mine.pop_back();
    if (mine.front() == S::WAVE_RUNNING) mine.erase(mine.begin());  // a client a frame behind
    EXPECT_EQ(mine, (std::vector<int32_t>{S::WAVE_END, S::CHECKPOINT, S::GAME_COMPLETED, S::ENDING_STORY}));
  }
}
