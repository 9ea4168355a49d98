// The hosting machine's role: it creates the root object (id 1), takes in up to its maximum of
// clients, gives each new one a snapshot of the whole world and, once it plays here (a search's
// client when it sends again), has the root create its player.
#pragma once

#include "engine/net/NetRole.h"

class Server : public NetRole {
 public:
  // A session holds at most four players, whatever the caller asks: a fifth is told the server is
  // full long before the root runs out of player ids.
  static constexpr int32_t MAX_PLAYERS = 4;
  static constexpr int KEY_F3 = 61;

  // maxClients is brought into 1..MAX_PLAYERS.
  Server(int32_t gameType, int32_t maxClients, const NetSettings& settings);
  ~Server() override;

  // Creates the root object through the class registry, registers it with id 1 and starts it.
  void start();

  // In debug mode the server's world is drawn while F3 is held; outside it, never.
  void tick(double time, double dt) override;
  void render() override;
  void onConnect(Node* node) override;
  void onJoin(Node* node) override;
  void onDisconnect(Node* node) override;
  bool canAdmit(std::string* reason) override;
};

// The hosting machine's server, ticked and drawn by the screen stack before the screens; null
// while this machine hosts nothing. The game-wide object names the slot `server`.
extern Server* hostingServer;
