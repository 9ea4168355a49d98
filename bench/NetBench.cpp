// The replication's cost and traffic. One step message for many moving objects, built by a server
// and handled by a client (microseconds per step); and a simulated minute of a server with four
// clients at the step rate: what each client sends and receives per second, beside the slowest
// connection the settings offer (dial-up, 56 kbit/s).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEngine.h"
#include "engine/core/Kiv.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Client.h"
#include "engine/net/NetRoot.h"
#include "engine/net/Server.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "support/Session.h"

namespace {

// An object that moves on every machine by its velocity; the server steers it now and then.
struct BenchMover : KivBase {
  KIV_DECLARE_CLASS()

 public:
  // Advances by the velocity alone: at velocity (100, 0) and a dt of 0.05 the object moves 5 units
  // along x. Between steers each machine works out the path for itself, so no position has to be
  // sent.
  void tick(double t, double dt) override {
    position = position + velocity * static_cast<float>(dt);
    KivBase::tick(t, dt);
  }
  // The order of the fields is the wire format, base class first; a change here moves everything
  // that a reader finds after it.
  void serialize(Packet& p) override {
    KivBase::serialize(p);
    p.doVector2(position);
    p.doVector2(velocity);
  }
  // The target of the steer call below; the new velocity replaces the old one and is not added to
  // it.
  void local_steer(const plat::math::Vec3& v) { velocity = v; }
  plat::math::Vec3 position, velocity;
};

KIV_RPC_CLASS(RPC_BenchMover_steer, 3, BenchMover, &BenchMover::local_steer, AsVector2);

// Makes one role the current one for a scope and puts the earlier one back at its end, so that
// scopes can nest. It has to be a named variable: a temporary would restore the old role at the
// end of its own statement.
struct Current {
  explicit Current(NetRole* r) : saved(currentNetRole) { currentNetRole = r; }
  ~Current() { currentNetRole = saved; }
  NetRole* saved;
};

// Each object is registered with the server before it joins the tree under the root. The callers
// use the returned pointers for steering and do not delete them.
std::vector<BenchMover*> spawnMovers(Server& server, int count) {
  Current on(&server);
  std::vector<BenchMover*> movers;
  for (int i = 0; i < count; ++i) {
    auto* m = new BenchMover();
    server.registerObject(m, 0);
    server.root->add(m);
    movers.push_back(m);
  }
  return movers;
}

// A repeatable velocity that changes from step to step, with no random source. For arguments from
// zero up, x lies in -200 to 199 and y in -150 to 149: i = 1 and step = 10 give 147 - 200 = -53
// and 123 - 150 = -27.
plat::math::Vec3 heading(int i, int step) {
  return {static_cast<float>((i * 37 + step * 11) % 400 - 200),
          static_cast<float>((i * 53 + step * 7) % 300 - 150), 0.0f};
}

void BM_StepMessageForMovingObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto server = std::make_unique<Server>(NetRole::GAME_LOCAL, 4, NetSettings{});
  server->start();
  std::vector<BenchMover*> movers = spawnMovers(*server, count);
  auto client = std::make_unique<Client>(NetRole::GAME_LOCAL, NetSettings{});
  {
    // The client first takes in the whole world by hand, without a connection, so that it has the
    // objects which the later messages steer.
    Packet snapshot(NetRole::MESSAGE_CAPACITY);
    Current on(server.get());
    server->writeSnapshot(snapshot);
    auto in = Packet::forReading(snapshot.getBuffer(), snapshot.getLength());
    client->onReceive(*in);
  }
  int step = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    {
      Current on(server.get());
      // Starts the message afresh, so that each pass measures the calls of one step and not those
      // of the passes before.
      server->resetOutgoing();
      for (int i = 0; i < count; ++i)
        RPC_BenchMover_steer(movers[static_cast<size_t>(i)], AsVector2{heading(i, step)}).issue();
    }
    const Packet& message = server->getOutgoing();
    auto in = Packet::forReading(message.getBuffer(), message.getLength());
    client->onReceive(*in);
    bytes += message.getLength();
    ++step;
  }
  state.counters["message bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  client.reset();
  server.reset();
}
BENCHMARK(BM_StepMessageForMovingObjects)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The newest history entry is added to the totals, or nothing while the history is empty. The
// total is widened first, so the sum is made in 64 bits.
int64_t total(const NetConnection& c, int32_t NetStats::*counter) {
  const auto& history = c.getStatsHistory();
  return int64_t{c.totalStats.*counter} + (history.empty() ? 0 : history.back().get()->*counter);
}

// Every step each client sends its player's input, as the player record does; the server steers
// each of its moving objects twice a second and sends each player's pointer every ten steps and its
// ping every twenty, as the player record does on the server.
void BM_MinuteOfFourClients(benchmark::State& state) {
  const int moving = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Session s(benchEngine->clock, benchEngine->engine, 1, {}, 4);
    for (const char* name : {"Ann", "Bob", "Cy", "Dee"}) s.addClient(Session::playerNamed(name));
    s.runUntil([&] { return s.allConnected(); }, 10.0);
    std::vector<BenchMover*> movers = spawnMovers(*s.server, moving);
    // Lets a second pass before the starting counts are read, to keep the burst of new objects out
    // of the minute.
    s.run(1.0);
    auto* root = dynamic_cast<RootObject*>(s.server->root);
    std::vector<int64_t> startIn, startOut, startDatagramsIn, startDatagramsOut;
    for (auto& c : s.clients) {
      startIn.push_back(total(*c->connection, &NetStats::bytesIn));
      startOut.push_back(total(*c->connection, &NetStats::bytesOut));
      startDatagramsIn.push_back(total(*c->connection, &NetStats::packetsIn));
      startDatagramsOut.push_back(total(*c->connection, &NetStats::packetsOut));
    }
    const double end = s.now() + 60.0;
    while (s.now() < end) {
      s.frame();
      // A frame need not bring a step; without this test the calls would follow the frame rate.
      if (s.server->stepped) {
        Current on(s.server.get());
        int step = s.server->stepCount;
        for (int i = 0; i < moving; ++i) {
          // Adding i staggers the steering: with 40 objects, step 7 steers numbers 3, 13, 23 and
          // 33, four a step instead of all 40 at every tenth.
          if ((i + step) % 10 == 0)
            RPC_BenchMover_steer(movers[static_cast<size_t>(i)], AsVector2{heading(i, step)}).issue();
        }
        for (auto& c : s.clients) {
          PlayerInfo* p = root->findPlayerInfo(c->hostUID);
          if (step % 10 == 0) p->setPointerPos(heading(1, step));
          if (step % 20 == 0) p->setPing(0.05);
        }
      }
      for (auto& c : s.clients) {
        // Clients step on their own count, so each is asked separately, and its input is sent with
        // that client as the current role.
        if (!c->stepped) continue;
        Current on(c.get());
        auto* own = dynamic_cast<RootObject*>(c->root)->findPlayerInfo(c->hostUID);
        own->sendInput(heading(2, c->stepCount), heading(3, c->stepCount), c->stepCount % 7 == 0, false, 0, 0,
                       false);
      }
    }
    double in = 0, out = 0, datagramsIn = 0, datagramsOut = 0;
    // The index pairs each connection with its own starting counts, so the clients must keep their
    // number and order through the minute.
    for (size_t i = 0; i < s.clients.size(); ++i) {
      const NetConnection& c = *s.clients[i]->connection;
      in += static_cast<double>(total(c, &NetStats::bytesIn) - startIn[i]);
      out += static_cast<double>(total(c, &NetStats::bytesOut) - startOut[i]);
      datagramsIn += static_cast<double>(total(c, &NetStats::packetsIn) - startDatagramsIn[i]);
      datagramsOut += static_cast<double>(total(c, &NetStats::packetsOut) - startDatagramsOut[i]);
    }
    // Four clients times 60 seconds: 480,000 bytes over all of them would show as 2,000 B/s. It
    // has to change together with the list of names and the length of the run.
    const double perClientSecond = 4.0 * 60.0;
    state.counters["in B/s"] = in / perClientSecond;
    state.counters["out B/s"] = out / perClientSecond;
    state.counters["in dgram/s"] = datagramsIn / perClientSecond;
    state.counters["out dgram/s"] = datagramsOut / perClientSecond;
    state.counters["56k B/s"] = 56000.0 / 8.0;
  }
}
// One pass is already a whole minute, and each pass overwrites the counters. The time shown also
// covers connecting and spawning, as the session is built inside the loop.
BENCHMARK(BM_MinuteOfFourClients)->Arg(40)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

KIV_REGISTER_CLASS(BenchMover, KivBase, Hashed, &RuntimeClass::make<BenchMover>);
KIV_REGISTER_RPC(RPC_BenchMover_steer);
