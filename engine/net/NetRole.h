// The replication role of one side of a session, as far as remote calls and deletions need it:
// whether it is the server, and the two flags that say whether an RPC body is running.
#pragma once

#include "engine/core/KivBase.h"

class RPC;

class NetRole : public KivBase {
 public:
  explicit NetRole(bool isServer) : isServer(isServer) {}

  bool isClient() const { return !isServer; }

  // Appends the call to the outgoing message for every peer.
  virtual void sendRPC(RPC& rpc) = 0;
  // Unregisters a replicated object and deletes it on every machine (through the root object).
  virtual void destroyObject(KivBase* object) = 0;

  static constexpr int32_t GAME_LOCAL = 0;

  bool isServer;
  int32_t gameType = GAME_LOCAL;  // 0 local, 1 LAN, 2 Internet, 3 playback
  bool bExecutesOnServer = false;
  bool bExecutesOnClient = false;
};

// The role that runs at the moment (while it ticks, renders or processes messages), else null.
// The game object names it `netRole`; the engine keeps the slot so that it needs no game header.
extern NetRole* currentNetRole;
