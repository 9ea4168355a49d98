// The final boss with four ships, each with the top level of another weapon, holding fire where
// they came into play: the shell's whole fight, from the end of its 10 s descent to its break (the
// rayguns' beams, the four cracks, each with its kamikaze swarm and drops), or the core's, from
// its entry into the field to its death. The boss is not kept alive: the fight goes its own way,
// and one iteration is all of it, the benchmark's time the server's steps over the fight: its
// length follows what ran before it in the program, so no fixed count of frames holds the same
// part of it.
// The players never run out of lives and a ship's weapon is back at the top level after each loss
// (the beams, the kamikazes and the core hit the ships). Per frame of 20 Hz, one network step
// each: microseconds of the server's step, of one client's tick and of the draw submission of that
// client's play field; the live objects on the server; and what each client receives per second
// beside the line rates of the four connection types, and what the server sends in all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchWaves.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerObject.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/BossZelmA.h"
#include "game/enemies/BossZelmB.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/VorpletKamikaze.h"
#include "game/weapons/BulletTaperZelm.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/Weapon.h"
#include "support/GameWorld.h"

namespace {

// The last star system's boss wave.
constexpr int kFinalWave = 120;
// The default blaster, the laser, the lightning and the fork.
constexpr int32_t kWeapons[4] = {0, 2, 4, 6};

// What stands in the enemy layer of a machine.
struct Enemies {
  BossZelmA* shell = nullptr;
  BossZelmB* core = nullptr;
  int kamikazes = 0;
};

void gather(KivBase* node, Enemies& out) {
  for (KivBase* c = node->firstChild(); c != nullptr; c = c->nextSibling()) {
    if (auto* shell = dynamic_cast<BossZelmA*>(c)) out.shell = shell;
    if (auto* core = dynamic_cast<BossZelmB*>(c)) out.core = core;
    if (dynamic_cast<VorpletKamikaze*>(c) != nullptr) ++out.kamikazes;
    gather(c, out);
  }
}

Enemies enemiesOf(GameController* gc) {
  Enemies out;
  gather(gc->getLayer(GameController::ENEMY_LAYER), out);
  return out;
}

int beamsOf(GameController* gc) {
  int n = 0;
  for (KivBase* c = gc->getLayer(GameController::ENEMY_SHOT_LAYER)->firstChild(); c != nullptr;
       c = c->nextSibling())
    if (dynamic_cast<BulletTaperZelm*>(c) != nullptr) ++n;
  return n;
}

// On the server, outside the timing, on every machine alike: lives enough for the fight, and each
// ship's weapon back at the top level when a loss has cost it power.
void keepShips(Session& s) {
  OnRole on(*s.server);
  for (size_t i = 0; i < s.clients.size(); ++i) {
    PlayerInfo* pi = playerOf(*s.server, s.clients[i]->hostUID);
    if (pi == nullptr) continue;
    if (pi->lives < 3) pi->setLives(5);
    auto* ship = static_cast<PlayerObject*>(pi->ship.get());
    Weapon* weapon = ship != nullptr ? ship->getWeapon() : nullptr;
    if (weapon != nullptr &&
        (weapon->type != kWeapons[i] || weapon->powerLevel < CollectiblePowerup::TOP_LEVEL))
      ship->installWeapon(kWeapons[i], CollectiblePowerup::TOP_LEVEL);
  }
}

uint8_t& fireKey() {
  return kiv->pKivInput->keyTable[SavedSettings::running->keyFire];
}

bool runKeeping(Session& s, const std::function<bool()>& done, double maxSeconds) {
  const double end = s.now() + maxSeconds;
  while (!done()) {
    if (s.now() >= end) return false;
    keepShips(s);
    s.frame();
  }
  return true;
}

// The session at the start of the fight measured: the shell at the end of its descent, or the core
// once it has come down into the field; null when the fight did not get there.
std::unique_ptr<Session> fightAt(bool coreFight) {
  std::unique_ptr<Session> s = sessionInWave(kFinalWave, 0.0);
  GameController* gc = benchControllerOf(*s->server);
  keepShips(*s);
  fireKey() = 0x80;
  bool ready = runKeeping(
      *s,
      [&] {
        BossZelmA* shell = enemiesOf(gc).shell;
        return shell != nullptr && shell->getNavigator()->getCurrentCommand() == nullptr;
      },
      60.0);
  if (ready && coreFight)
    ready = runKeeping(
        *s,
        [&] {
          BossZelmB* core = enemiesOf(gc).core;
          return core != nullptr && core->position.y < enemysupport::fieldHeight() / 2.0f;
        },
        900.0);
  return ready ? std::move(s) : nullptr;
}

// The longest a fight may take; a longer one fails the benchmark.
constexpr double kLongestFight = 600.0;

void BM_FinalBoss(benchmark::State& state, bool coreFight) {
  std::unique_ptr<Session> s = fightAt(coreFight);
  if (s == nullptr) {
    fireKey() = 0;
    state.SkipWithError(coreFight ? "the core did not come into the field" : "the shell did not come down");
    return;
  }
  GameController* serverGc = benchControllerOf(*s->server);
  Client& first = *s->clients[0];
  std::vector<int64_t> startIn;
  for (auto& c : s->clients) startIn.push_back(bytesIn(*c->connection));
  const int64_t startOut = bytesOut(*s->server->connection);
  double serverTotal = 0.0, clientTotal = 0.0, drawTotal = 0.0, objects = 0.0, kamikazes = 0.0, beams = 0.0,
         inPlay = 0.0, frames = 0.0;
  const int32_t impacted0 = serverGc->waveStats.shotsImpacted;
  std::vector<int32_t> stages;
  const double start = s->now();
  // One iteration is the whole fight: the shell's ends as it breaks and the core takes its place,
  // the core's as it dies.
  auto fightGoesOn = [&] {
    Enemies e = enemiesOf(serverGc);
    if (e.shell != nullptr && (stages.empty() || stages.back() != e.shell->stage))
      stages.push_back(e.shell->stage);
    return coreFight ? e.core != nullptr : e.core == nullptr;
  };
  for (auto _ : state) {
    while (fightGoesOn()) {
      if (s->now() - start > kLongestFight) {
        state.SkipWithError("the fight did not end");
        break;
      }
      keepShips(*s);
      FrameTimes took = timedFrame(*s);
      serverTotal += took.server;
      clientTotal += took.firstClient;
      drawTotal += playFieldSubmission(first);
      frames += 1.0;
      objects += static_cast<double>(s->server->getObjectCount());
      Enemies e = enemiesOf(serverGc);
      kamikazes += e.kamikazes;
      beams += beamsOf(serverGc);
      for (auto& c : s->clients)
        if (PlayerObject* ship = shipOf(*s->server, c->hostUID);
            ship != nullptr && ship->state == PlayerObject::IN_PLAY)
          inPlay += 1.0;
    }
    state.SetIterationTime(serverTotal / 1e6);
  }
  fireKey() = 0;
  if (frames == 0.0) return;
  const double seconds = s->now() - start;
  double busiest = 0.0, in = 0.0;
  for (size_t i = 0; i < s->clients.size(); ++i) {
    const double perSecond = static_cast<double>(bytesIn(*s->clients[i]->connection) - startIn[i]) / seconds;
    state.counters["B/s " + std::to_string(i + 1)] = perSecond;
    busiest = std::max(busiest, perSecond);
    in += perSecond;
  }
  // Per frame.
  state.counters["server us"] = serverTotal / frames;
  state.counters["client us"] = clientTotal / frames;
  state.counters["draw us"] = drawTotal / frames;
  state.counters["objects"] = objects / frames;
  state.counters["kamikazes"] = kamikazes / frames;
  state.counters["beams"] = beams / frames;
  state.counters["hits"] = static_cast<double>(serverGc->waveStats.shotsImpacted - impacted0) / frames;
  state.counters["ships"] = inPlay / frames;
  // The fight's length, and the shell's stages in it.
  state.counters["frames"] = frames;
  state.counters["seconds"] = seconds;
  if (!coreFight) state.counters["stages"] = static_cast<double>(stages.size());
  state.counters["in B/s"] = in / static_cast<double>(s->clients.size());
  // What the server sends to the four of them.
  state.counters["host B/s"] = static_cast<double>(bytesOut(*s->server->connection) - startOut) / seconds;
  // Of the busiest client: the line it needs.
  for (const ConnectionBudget& b : kConnectionBudgets)
    state.counters[std::string("of ") + b.name] = busiest / b.bytesPerSecond;
}

void BM_FinalBossShell(benchmark::State& state) {
  BM_FinalBoss(state, false);
}
void BM_FinalBossCore(benchmark::State& state) {
  BM_FinalBoss(state, true);
}

BENCHMARK(BM_FinalBossShell)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinalBossCore)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
