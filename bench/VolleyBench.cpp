// The busiest volley scene: four ships, all with the top level of one volley weapon, holding fire
// into the densest formation (wave 118, 200 creatures). Per frame of 20 Hz, one network step each:
// microseconds of the server's step (the benchmark's time), of one client's tick and of the draw
// submission of that client's play field (on the windowless device, which rasterises nothing
// that a clear drops); the live objects and shots; and what each client
// receives per second beside the line rates of the four connection types of the network settings
// (dial-up 56 kbit/s, ISDN 64 kbit/s, cable or ADSL 512 kbit/s, T1 1.544 Mbit/s).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchWaves.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/Weapon.h"

namespace {

void BM_VolleyScene(benchmark::State& state) {
  const auto type = static_cast<int32_t>(state.range(0));
  std::unique_ptr<Session> s = sessionInWave(118, 20);
  {
    NetRole* saved = currentNetRole;
    currentNetRole = s->server.get();
    auto* root = dynamic_cast<RootObject*>(s->server->root);
    for (auto& c : s->clients)
      static_cast<PlayerObject*>(root->findPlayerInfo(c->hostUID)->ship.get())->installWeapon(type, 20);
    currentNetRole = saved;
  }
  uint8_t& fire = kiv->pKivInput->keyTable[SavedSettings::running->keyFire];
  fire = 0x80;
  s->run(2.0);  // the first volleys reach the formation
  GameController* serverGc = benchControllerOf(*s->server);
  Client& first = *s->clients[0];
  std::vector<int64_t> startIn;
  for (auto& c : s->clients) startIn.push_back(bytesIn(*c->connection));
  double clientTotal = 0.0, drawTotal = 0.0, objects = 0.0, shots = 0.0;
  const double start = s->now();
  for (auto _ : state) {
    FrameTimes took = timedFrame(*s);
    clientTotal += took.firstClient;
    drawTotal += playFieldSubmission(first);
    objects += static_cast<double>(s->server->getObjectCount());
    for (KivBase* b = serverGc->getLayer(GameController::PLAYER_SHOT_LAYER)->firstChild(); b != nullptr;
         b = b->nextSibling())
      shots += 1.0;
    state.SetIterationTime(took.server / 1e6);
  }
  fire = 0;
  const double seconds = s->now() - start;
  const auto frames = static_cast<double>(state.iterations());
  double in = 0.0;
  for (size_t i = 0; i < s->clients.size(); ++i)
    in += static_cast<double>(bytesIn(*s->clients[i]->connection) - startIn[i]);
  const double perClient = in / static_cast<double>(s->clients.size()) / seconds;
  state.counters["client us"] = clientTotal / frames;
  state.counters["draw us"] = drawTotal / frames;
  state.counters["objects"] = objects / frames;
  state.counters["shots"] = shots / frames;
  state.counters["in B/s"] = perClient;
  for (const ConnectionBudget& b : kConnectionBudgets)
    state.counters[std::string("of ") + b.name] = perClient / b.bytesPerSecond;
}

BENCHMARK(BM_VolleyScene)
    ->ArgName("type")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(6)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
