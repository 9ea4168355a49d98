// What the network fuzz targets share: a server with two joined clients on nodes of fixed ids, and
// a real session's recording to make seeds from.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/net/Server.h"

class Node;
class PlayerInfo;

struct JoinedServer {
  JoinedServer();
  std::unique_ptr<Server> server;
  Node* nodes[2];
  PlayerInfo* players[2];
};

// The recording of a client that joined a session on loopback after another client.
std::vector<uint8_t> recordedSession();
// The recording of a client while a navigator under the root flies every kind of command, one
// after another, in a loop.
std::vector<uint8_t> recordedNavigation();
// The messages of a recording, without their header and times.
std::vector<std::vector<uint8_t>> recordedMessages(const std::vector<uint8_t>& recording);
