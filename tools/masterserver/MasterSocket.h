// The master server's UDP socket: non-blocking, with a receive buffer large enough for a burst of
// heartbeats, and a wait for the next datagram, so that the program sleeps rather than polls.
#pragma once

#include <memory>

#include "engine/net/NetAddress.h"

class Packet;

namespace plat::net {
class UdpSocket;
}

class MasterSocket {
 public:
  // A failure to open or bind is fatal, with the error's name.
  explicit MasterSocket(const NetAddress& bindAddress);
  ~MasterSocket();

  const NetAddress& boundAddress() const { return bound; }
  // True as soon as a datagram waits; false when none came within the time.
  bool wait(int timeoutMs);
  // The next waiting datagram, its sender in sourceAddress, or null. The packet is the socket's
  // own until the next receive.
  Packet* receive();
  void send(Packet& datagram, const NetAddress& to);

 private:
  std::unique_ptr<plat::net::UdpSocket> socket;
  std::unique_ptr<Packet> received;
  NetAddress bound;
};
