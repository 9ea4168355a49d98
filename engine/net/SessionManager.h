// What the roles ask of the screen that runs the session: a line in its message list, a heartbeat
// to the master server soon (a player joined or left), and the datagrams that the master server
// sends to a running game. The game's session screen derives from it; while one exists it is
// `currentSessionManager`, the slot that the game-wide object names `pNetManager`.
#pragma once

#include <string>

class Packet;

class SessionManager {
 public:
  virtual ~SessionManager() = default;

  virtual void addMessage(const std::string& text) = 0;
  virtual void requestHeartbeat() = 0;
  // A datagram from the master-server address that reached a running role's socket, unread.
  virtual void onInGameMasterServerPacket(Packet& datagram) = 0;
};

// The running session's manager, else null.
extern SessionManager* currentSessionManager;
