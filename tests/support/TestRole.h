// A network role for tests: it records what would be sent and what it was asked to destroy, and
// makes itself the current role while it lives.
#pragma once

#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/KivBase.h"
#include "engine/core/RPC.h"
#include "engine/net/NetRole.h"

class TestRole : public NetRole {
 public:
  explicit TestRole(bool server) : NetRole(server) { global->netRole = this; }
  ~TestRole() override {
    if (global->netRole == this) global->netRole = nullptr;
  }

  void sendRPC(RPC& rpc) override { sent.push_back(rpc.getRuntimeClass()->name); }
  void destroyObject(KivBase* object) override {
    destroyed.push_back(object->UID);
    object->UID = -1;  // unregistered, as the role's own destroy does
    delete object;
  }

  std::vector<std::string> sent;
  std::vector<int> destroyed;
};
