// The master server's UDP socket: it waits for datagrams rather than polling, and tells of each the
// address it was sent to, which a socket bound to every interface cannot know otherwise.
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
  // The next waiting datagram (its sender in sourceAddress) and the address it was sent to, or
  // null. The packet is the socket's own until the next receive.
  Packet* receive(NetAddress* arrivedAt);
  void send(Packet& datagram, const NetAddress& to);

 private:
  std::unique_ptr<plat::net::UdpSocket> socket;
  std::unique_ptr<Packet> received;
  NetAddress bound;
};
