// A server and its clients in one process on loopback, every datagram through a lossy link, run
// frame by frame on the engine clock (a fake clock underneath, so a frame takes no real time).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Client.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Server.h"
#include "game/core/GameController.h"
#include "support/FakeClock.h"
#include "support/LossyLink.h"
#include "support/TestEngine.h"

// Empty when both roles map the same ids to objects of the same classes in the same state (each
// object's serialised state compared byte for byte, and where it stands exactly, beyond what the
// wire's half floats carry; but for the ships and their add-ons, which each machine animates on its
// own clock), else what differs first.
std::string worldDifference(NetRole& a, NetRole& b);

// Frames taken by `frame` until the condition holds, on the engine clock; false when it still does
// not after the time given. For fixtures whose frame looks at the machines around the session's.
bool runFramesUntil(const std::function<bool()>& done, double maxSeconds, const std::function<void()>& frame);

// A socket of its own on the loopback address, any port.
NetConnection* loopbackConnection();
// Datagrams the connection has sent since it was made.
int64_t datagramsSent(const NetConnection& connection);

class Session {
 public:
  static constexpr double FRAME = 0.01;

  // With a fake clock and an engine of its own...
  explicit Session(uint32_t seed, const LossyLink::Faults& faults = {}, int maxClients = 4,
                   bool gameRuns = false, int32_t gameType = NetRole::GAME_LOCAL);
  // ...or on those that run already (the clock must have been made before the engine). The game is
  // held at its start (see holdGame) unless it runs. Every role plays the game type given.
  Session(FakeClock& clock, TestEngine& engine, uint32_t seed, const LossyLink::Faults& faults,
          int maxClients, bool gameRuns = false, int32_t gameType = NetRole::GAME_LOCAL);
  ~Session();

  // A new client, connecting from its next tick.
  Client& addClient(const NetSettings& settings = playerNamed("Ann"));
  // Ends a client: it sends DISCONNECT to the server, as when its game is closed.
  void removeClient(Client& client);
  // Ends the server the same way; the clients go on alone.
  void removeServer();
  static NetSettings playerNamed(const std::string& name);
  // A client for each player named, in that order.
  std::vector<Client*> addClients(std::initializer_list<const char*> names);
  // The server, then every client in the order they were added: to compare a value on every machine.
  std::vector<NetRole*> roles() const;

  // One frame: the frame is counted, the engine clock moves on, the server ticks, then every
  // client, the link carrying what they sent after each.
  void frame();
  void run(double seconds);
  // Frames until the condition holds; false when it still does not after the time given.
  bool runUntil(const std::function<bool()>& done, double maxSeconds);
  bool allConnected() const;
  // Frames until every client is connected and the client's ship is in play on the server.
  bool runUntilInPlay(Client& client, double maxSeconds = 10.0);
  double now() const;
  // Longer frames for a session that plays a long game; one network step each at 0.05 s.
  void setFrameLength(double seconds);

  // Every machine's game controller is in the state (a machine with none yet is not).
  bool allInState(int32_t state) const;
  // Something is in the game's layer on some machine: drops still about, shots still flying.
  bool anyInLayer(GameController::Layer layer) const;
  // Every client's view equals the server's, which ends in `onServer`. A condition to run until: the
  // server's last calls may still be on their way to a client.
  template <class View, class ViewOf>
  bool clientsAgree(const ViewOf& viewOf, View& onServer) const {
    onServer = viewOf(*server);
    for (const auto& c : clients)
      if (!(viewOf(*c) == onServer)) return false;
    return true;
  }

 private:
  std::unique_ptr<FakeClock> ownClock;
  std::unique_ptr<TestEngine> ownEngine;

 public:
  FakeClock& fakeClock;
  TestEngine& engine;
  std::unique_ptr<Server> server;
  std::unique_ptr<LossyLink> link;
  std::vector<std::unique_ptr<Client>> clients;
  // Runs before each client's tick, as that client's machine would poll its own input.
  std::function<void(Client&)> beforeClientTick;
  double frameLength = FRAME;
  int32_t gameType = NetRole::GAME_LOCAL;

  // The link carries what the hosts have sent so far (a frame does it after each host's tick).
  void pump();

 private:
  void start(uint32_t seed, const LossyLink::Faults& faults, int maxClients, bool gameRuns);
  int64_t retiredSent = 0;
};
