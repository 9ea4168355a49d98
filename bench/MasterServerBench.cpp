// What a heartbeat costs the master server with many players listed, through the index and
// through the scan that looked at every player: a registered player's heartbeat, and a new
// player's (the one with its token, after the registered reply), which is sent to the nearest
// running game with room. 30% of the players run games, the rest wait each for a friend. The heap
// that the players take is shown per player.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/Packet.h"
#include "tools/masterserver/MasterServer.h"

namespace {

using Protocol = MasterServerProtocol;

plat::math::Vec3 somewhere(std::mt19937& random) {
  double z = 2.0 * (random() / 4294967296.0) - 1.0, lo = 2.0 * M_PI * (random() / 4294967296.0);
  double r = std::sqrt(1.0 - z * z);
  return {static_cast<float>(r * std::cos(lo)), static_cast<float>(r * std::sin(lo)), static_cast<float>(z)};
}

NetAddress addressOf(int n) {
  return NetAddress(0x0000010Au + (static_cast<uint32_t>(n / 8) << 16), 20000 + n % 8);  // 10.1.x.y
}

struct Listed {
  std::unique_ptr<MasterServer> server;
  std::vector<std::unique_ptr<Packet>> beats;  // each player's next heartbeat, as it arrives
  double now = 0.0;

  // The players' heartbeats are made first, so that the heap the list takes can be told apart.
  Listed(int players, bool scan) {
    MasterServer::Options options;
    options.maxPlayersListed = players + 1000000;
    options.matchesPerAddress = 10000000;  // the joiners' addresses take every match they are sent
    options.expiry = 1e9;
    options.scan = scan;
    server = std::make_unique<MasterServer>(options, [](Packet&, const NetAddress&) {});
    std::mt19937 random(5);
    for (int i = 0; i < players; ++i) {
      Protocol::Heartbeat h;
      h.gameName = "VQ4Yorn";
      h.gameVersion = 3.21;
      h.location = somewhere(random);
      h.maxPlayers = 4;
      if (i % 10 < 3) {
        h.hostingInGame = true;
        h.playerCount = 1;
      } else {
        h.keywordMatch = true;
        h.keyword = "p" + std::to_string(i);
      }
      h.token = server->tokenFor(addressOf(i));
      Packet p(Protocol::PACKET_CAPACITY);
      Protocol::writeHeartbeat(p, h);
      beats.push_back(Packet::forReading(p.getBuffer(), p.getLength()));
      beats.back()->sourceAddress = addressOf(i);
    }
  }

  // The heap that registering them took, per player.
  double registerAll() {
    size_t before = mallinfo2().uordblks;
    for (auto& beat : beats) arrive(*beat);
    return static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(beats.size());
  }

  void arrive(Packet& p) {
    p.setReceived(p.getLength());
    server->handle(p, now);
  }
};

void BM_MasterServerHeartbeat(benchmark::State& state) {
  bool scan = state.range(0) != 0;
  int players = static_cast<int>(state.range(1));
  Listed listed(players, scan);
  state.counters["bytes_per_player"] = listed.registerAll();
  std::mt19937 random(9);
  for (auto _ : state) {
    listed.now += 0.001;
    listed.arrive(*listed.beats[random() % listed.beats.size()]);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MasterServerJoin(benchmark::State& state) {
  bool scan = state.range(0) != 0;
  int players = static_cast<int>(state.range(1));
  Listed listed(players, scan);
  listed.registerAll();
  std::mt19937 random(11);
  int joiner = players;
  for (auto _ : state) {
    Protocol::Heartbeat h;
    h.gameName = "VQ4Yorn";
    h.gameVersion = 3.21;
    h.location = somewhere(random);
    h.replyRequested = true;
    h.token = listed.server->tokenFor(addressOf(joiner));
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeHeartbeat(p, h);
    auto received = Packet::forReading(p.getBuffer(), p.getLength());
    received->sourceAddress = addressOf(joiner++);
    // Places held for joiners free again as the clock goes on.
    listed.now += 0.001;
    listed.server->handle(*received, listed.now);
  }
  state.SetItemsProcessed(state.iterations());
}

// The scan registers each player against all before it: 100,000 would take minutes to set up.
void cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scan", "players"});
  for (int players : {1000, 10000, 100000}) b->Args({0, players});
  for (int players : {1000, 10000}) b->Args({1, players});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_MasterServerHeartbeat)->Apply(cases);
BENCHMARK(BM_MasterServerJoin)->Apply(cases);

}  // namespace
