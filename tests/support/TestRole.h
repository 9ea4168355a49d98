// A network role for unit tests that need one side of a session and no sockets: it is the current
// role from its construction on, and tells which calls its outgoing message holds.
#pragma once

#include <string>
#include <vector>

#include "engine/core/RuntimeClassManager.h"
#include "engine/net/NetRole.h"

class TestRole : public NetRole {
 public:
  explicit TestRole(bool server) : NetRole(NetRole::GAME_LOCAL, server, NetSettings{}) {}

  // The registered names of the calls written to the outgoing message in this step, by class id.
  std::vector<std::string> sent() const {
    std::vector<std::string> names;
    const auto& classes = RuntimeClassManager::getInstance()->classArray;
    for (size_t i = 0; i < classes.size(); ++i) {
      for (int n = 0; n < rpcCounts[i]; ++n) names.push_back(classes[i]->name);
    }
    return names;
  }
};
