// The busiest waves of the schedule with four players: the largest formation (wave 118, 200
// creatures square dancing) and the densest field (wave 99, 60 fast lava rocks). Microseconds of
// the server's step and of one client's tick in the middle of the wave, and the size of the
// snapshot that a player joining then would receive, beside the 16.7 ms frame of 60 Hz.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "bench/BenchEngine.h"
#include "engine/core/Kiv.h"
#include "engine/net/Client.h"
#include "engine/net/Server.h"
#include "game/core/GameController.h"
#include "game/core/RootObject.h"
#include "support/Session.h"

namespace {

GameController* controllerOf(NetRole& role) {
  auto* root = dynamic_cast<RootObject*>(role.root);
  return root != nullptr ? root->getGameController() : nullptr;
}

// A session of four whose first wave is the one asked for, run until it has been going a while.
std::unique_ptr<Session> sessionInWave(int waveNumber, double into) {
  auto s =
      std::make_unique<Session>(benchEngine->clock, benchEngine->engine, 3, LossyLink::Faults{}, 4, true);
  for (const char* name : {"Ann", "Bob", "Cy", "Dee"}) s->addClient(Session::playerNamed(name));
  s->setFrameLength(0.05);
  int chapter = (waveNumber - 1) / 10 + 1, index = (waveNumber - 1) % 10;
  // Every machine's controller counts the coming wave as that one.
  auto everyoneWaits = [&] {
    if (controllerOf(*s->server) == nullptr ||
        controllerOf(*s->server)->state != GameController::SYSTEM_START)
      return false;
    for (auto& c : s->clients) {
      GameController* gc = controllerOf(*c);
      if (gc == nullptr || gc->state != GameController::SYSTEM_START) return false;
    }
    return true;
  };
  s->runUntil(everyoneWaits, 120.0);
  GameController* all[5] = {controllerOf(*s->server)};
  for (size_t i = 0; i < s->clients.size(); ++i) all[i + 1] = controllerOf(*s->clients[i]);
  for (GameController* gc : all) {
    gc->chapter = chapter;
    gc->waveIndex = index;
    gc->waveNumber = waveNumber;
  }
  s->runUntil([&] { return controllerOf(*s->server)->state == GameController::WAVE_RUNNING; }, 30.0);
  s->run(into);
  return s;
}

double microsecondsOf(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// One frame of the session, timing the server's tick or the first client's.
void BM_BusiestWave(benchmark::State& state, bool serverSide) {
  const int wave = static_cast<int>(state.range(0));
  std::unique_ptr<Session> s = sessionInWave(wave, state.range(1));
  Packet snapshot(1 << 20);
  {
    NetRole* saved = currentNetRole;
    currentNetRole = s->server.get();
    s->server->writeSnapshot(snapshot);
    currentNetRole = saved;
  }
  size_t objects = s->server->getObjectCount();
  for (auto _ : state) {
    ++kiv->frames;
    s->fakeClock.advance(0.05);
    kiv->timer.wait();
    double t = kiv->getTime(), dt = kiv->getFrameTime();
    double serverTime = microsecondsOf([&] { s->server->tick(t, dt); });
    s->pump();
    double clientTime = 0.0;
    for (size_t i = 0; i < s->clients.size(); ++i) {
      double took = microsecondsOf([&] { s->clients[i]->tick(t, dt); });
      s->pump();
      if (i == 0) clientTime = took;
    }
    state.SetIterationTime((serverSide ? serverTime : clientTime) / 1e6);
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["snapshot bytes"] = static_cast<double>(snapshot.getLength());
  state.counters["frame us"] = 1e6 / 60.0;
}

void BM_ServerStepInBusiestWave(benchmark::State& state) {
  BM_BusiestWave(state, true);
}
void BM_ClientTickInBusiestWave(benchmark::State& state) {
  BM_BusiestWave(state, false);
}

BENCHMARK(BM_ServerStepInBusiestWave)
    ->Args({118, 20})
    ->Args({99, 8})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientTickInBusiestWave)
    ->Args({118, 20})
    ->Args({99, 8})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
