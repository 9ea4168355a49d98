// A started server without sockets, current while the test runs: its root, its game controller,
// and players that join as if from their machines. The game's pictures and sounds are loaded.
#pragma once

#include <string>

#include "engine/net/Server.h"
#include "support/FakeClock.h"
#include "support/GameWorld.h"
#include "support/TestEngine.h"

class GameController;
class Node;

class ServerWorld {
 public:
  explicit ServerWorld(int32_t gameType = NetRole::GAME_LOCAL);

  // A node of a machine that has just joined, and its player.
  PlayerInfo* join(const std::string& name);
  // The root's frames for that long on the engine clock, the server current.
  void run(double seconds);

  static constexpr double FRAME = 0.01;
  FakeClock fakeClock;
  TestEngine engine;
  Server server;
  RootObject* root;
  GameController* gc;

 private:
  int joined = 0;
};
