// The busiest waves of the schedule with four players: the largest formation (wave 118, 200
// creatures square dancing) and the densest field (wave 99, 60 fast lava rocks). Microseconds of
// the server's step and of one client's tick in the middle of the wave, and the size of the
// snapshot that a player joining then would receive, beside the 16.7 ms frame of 60 Hz.
#include <benchmark/benchmark.h>

#include "bench/BenchWaves.h"
#include "engine/core/Kiv.h"

namespace {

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
    FrameTimes took = timedFrame(*s);
    state.SetIterationTime((serverSide ? took.server : took.firstClient) / 1e6);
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
