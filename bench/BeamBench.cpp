// The busiest fight of the game: four ships under a boss, holding fire with the top level of the
// beam weapons (four lasers, four lightning friers, four plasma rifles, or one of each and a
// second frier), while the boss attacks. The ships stand in a row under the boss, the boss is
// kept alive (its health topped up outside the timing) and the players never run out of lives,
// so that every frame holds the whole fight. No missiles fly yet: the super weapon launches none.
// Per frame of 20 Hz, one network step each: microseconds of
// the server's step (the benchmark's time), of one client's tick, of the draw submission of that
// client's play field and, apart, of the windowless device's rasterising of it; the live objects
// on the server and the effect nodes (particles among them) on the client; and what each client
// receives per second beside the line rates of the four connection types.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/BenchWaves.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Surface.h"
#include "engine/input/KivInput.h"
#include "game/core/Enemy.h"
#include "game/core/GameStatistics.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/Weapon.h"

namespace {

// The weapon types of the four ships by the benchmark's argument: one type for all, or 0 for the
// mixed set.
std::vector<int32_t> weaponsOf(int64_t arg) {
  if (arg == 0) return {2, 4, 5, 4};
  auto t = static_cast<int32_t>(arg);
  return {t, t, t, t};
}

double meanOf(const std::vector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x;
  return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

size_t nodesUnder(const KivBase* node) {
  size_t n = 0;
  for (KivBase* c = node->firstChild(); c != nullptr; c = c->nextSibling()) n += 1 + nodesUnder(c);
  return n;
}

// The boss: the enemy with the most health.
Enemy* bossOf(GameController* gc) {
  Enemy* boss = nullptr;
  for (KivBase* c = gc->getLayer(GameController::ENEMY_LAYER)->firstChild(); c != nullptr;
       c = c->nextSibling()) {
    auto* e = dynamic_cast<Enemy*>(c);
    if (e != nullptr && (boss == nullptr || e->health > boss->health)) boss = e;
  }
  return boss;
}

// On the server, outside the timing: the boss's health back to what it had, each ship in play
// and in its place of the row under the boss.
struct Keeper {
  Session& s;
  GameController* gc;
  int32_t bossHealth = 0;
  float bossX = 0.0f;

  void keep() {
    NetRole* saved = currentNetRole;
    currentNetRole = s.server.get();
    Enemy* boss = bossOf(gc);
    if (boss != nullptr) {
      if (bossHealth == 0) bossHealth = boss->health;
      if (boss->health < bossHealth / 2) boss->setHealth(bossHealth);
      bossX = boss->position.x;
    }
    auto* root = dynamic_cast<RootObject*>(s.server->root);
    float x = bossX - 90.0f;
    for (auto& c : s.clients) {
      PlayerInfo* player = root->findPlayerInfo(c->hostUID);
      player->lives = std::max(player->lives, 3);
      if (auto* ship = static_cast<PlayerObject*>(player->ship.get())) {
        ship->truePosition.x = x;
        ship->truePosition.y = -200.0f;
      }
      x += 60.0f;
    }
    currentNetRole = saved;
  }
};

void BM_BeamFight(benchmark::State& state) {
  const auto wave = static_cast<int>(state.range(0));
  std::unique_ptr<Session> s = sessionInWave(wave, 6.0);
  GameController* serverGc = benchControllerOf(*s->server);
  Keeper keeper{*s, serverGc};
  keeper.keep();
  {
    NetRole* saved = currentNetRole;
    currentNetRole = s->server.get();
    auto* root = dynamic_cast<RootObject*>(s->server->root);
    std::vector<int32_t> types = weaponsOf(state.range(1));
    for (size_t i = 0; i < s->clients.size(); ++i)
      static_cast<PlayerObject*>(root->findPlayerInfo(s->clients[i]->hostUID)->ship.get())
          ->installWeapon(types[i], 20);
    currentNetRole = saved;
  }
  uint8_t& fire = kiv->pKivInput->keyTable[SavedSettings::running->keyFire];
  fire = 0x80;
  for (int i = 0; i < 40; ++i) {  // two seconds into the fight
    keeper.keep();
    s->frame();
  }
  Client& first = *s->clients[0];
  GameController* clientGc = benchControllerOf(first);
  // A texture filled during the frame (a new text in the font cache) makes the device rasterise
  // what waits first: such a frame shows it in its submission.
  auto submit = [&] { return playFieldSubmission(first); };
  std::vector<int64_t> startIn;
  for (auto& c : s->clients) startIn.push_back(bytesIn(*c->connection));
  std::vector<double> ticks, draws;
  double objects = 0.0, effects = 0.0, inPlay = 0.0, bosses = 0.0;
  const int32_t impacted0 = serverGc->waveStats.shotsImpacted;
  const double start = s->now();
  for (auto _ : state) {
    keeper.keep();
    FrameTimes took = timedFrame(*s);
    ticks.push_back(took.firstClient);
    draws.push_back(submit());
    objects += static_cast<double>(s->server->getObjectCount());
    for (GameController::Layer l : {GameController::LOW_EFFECT_LAYER, GameController::WEAPON_EFFECT_LAYER,
                                    GameController::EFFECT_LAYER})
      effects += static_cast<double>(nodesUnder(clientGc->getLayer(l)));
    auto* root = dynamic_cast<RootObject*>(s->server->root);
    for (auto& c : s->clients) {
      auto* ship = static_cast<PlayerObject*>(root->findPlayerInfo(c->hostUID)->ship.get());
      if (ship != nullptr && ship->state == PlayerObject::IN_PLAY) inPlay += 1.0;
    }
    if (bossOf(serverGc) != nullptr) bosses += 1.0;
    state.SetIterationTime(took.server / 1e6);
  }
  const double seconds = s->now() - start;
  const int32_t impacts = serverGc->waveStats.shotsImpacted - impacted0;
  // The rasterising of a few frames of the same fight, apart: it would crowd the caches of the
  // frames above.
  double raster = 0.0;
  constexpr int kRastered = 5;
  for (int i = 0; i < kRastered; ++i) {
    keeper.keep();
    s->frame();
    submit();
    Surface* back = kiv->pKivGraphics->pBackSurface;
    raster += microsecondsOf([&] {
      plat::gfx::SurfaceDesc desc;
      if (!plat::failed(back->dxSurf->lock(&desc))) back->dxSurf->unlock();
    });
  }
  fire = 0;
  const auto frames = static_cast<double>(state.iterations());
  double in = 0.0;
  for (size_t i = 0; i < s->clients.size(); ++i)
    in += static_cast<double>(bytesIn(*s->clients[i]->connection) - startIn[i]);
  const double perClient = in / static_cast<double>(s->clients.size()) / seconds;
  std::vector<double> both(ticks.size());
  for (size_t i = 0; i < ticks.size(); ++i) both[i] = ticks[i] + draws[i];
  state.counters["client us"] = meanOf(ticks);
  state.counters["draw us"] = meanOf(draws);
  state.counters["tick+draw us"] = meanOf(both);
  state.counters["tick+draw median"] = medianOf(both);
  state.counters["tick+draw max"] = *std::max_element(both.begin(), both.end());
  state.counters["raster us"] = raster / kRastered;
  state.counters["objects"] = objects / frames;
  state.counters["effects"] = effects / frames;
  state.counters["ships"] = inPlay / frames;
  state.counters["boss"] = bosses / frames;
  state.counters["hits"] = static_cast<double>(impacts) / frames;
  state.counters["in B/s"] = perClient;
  for (const ConnectionBudget& b : kConnectionBudgets)
    state.counters[std::string("of ") + b.name] = perClient / b.bytesPerSecond;
}

// The final boss, the busiest of the boss waves to draw; the second argument is the weapons' type, 0 for the
// mixed set.
BENCHMARK(BM_BeamFight)
    ->ArgNames({"wave", "type"})
    ->Args({120, 2})
    ->Args({120, 4})
    ->Args({120, 5})
    ->Args({120, 0})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
