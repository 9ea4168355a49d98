// The network area: non-blocking IPv4 UDP sockets, the host-name resolver and the names of their
// error codes. Error codes are errno values, or the resolver's own (negative) codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat::net {

// An IPv4 endpoint: the address as its four bytes in network order (read as one raw value), the
// port in host order.
struct Endpoint {
  uint32_t ip = 0;
  uint16_t port = 0;
};

// Where a datagram came in (with setReceiveDestination): the index of the interface it arrived on
// and the local address it belongs to, for a broadcast the address this machine answers from.
// Zeros where it is not known.
struct Arrival {
  int interfaceIndex = 0;
  uint32_t localIp = 0;
  bool known() const { return interfaceIndex != 0 && localIp != 0; }
};

class UdpSocket {
 public:
  // A new socket, or null with the error code in *error.
  static std::unique_ptr<UdpSocket> open(int* error);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Each returns 0 or the error code.
  int setNonBlocking(bool on);
  int setReceiveBuffer(int bytes);
  int setBroadcast(bool on);
  int bind(const Endpoint& local);
  // Lets receiveFrom tell the address each datagram was sent to, which a socket bound to the
  // wildcard address cannot know otherwise.
  int setReceiveDestination(bool on);
  int localEndpoint(Endpoint* out) const;
  int sendTo(const void* data, int size, const Endpoint& to);
  // The same out of the interface where a datagram came in, from the address it came to, whatever
  // the routing table would choose (a known arrival; otherwise as sendTo).
  int sendTo(const void* data, int size, const Endpoint& to, const Arrival& via);

  enum class Received { Datagram, Nothing, Refused, Failed };
  // One datagram into the buffer: its size and sender. Nothing: none is waiting; Refused: the system
  // reports that an earlier datagram was refused by its target; Failed: *error holds the code.
  Received receiveFrom(void* buffer, int capacity, Endpoint* from, int* size, int* error);
  // The same, and the address the datagram was sent to in *toIp (0 unless setReceiveDestination).
  Received receiveFrom(void* buffer, int capacity, Endpoint* from, uint32_t* toIp, int* size, int* error);
  // The same, and where it came in (zeros unless setReceiveDestination).
  Received receiveFrom(void* buffer, int capacity, Endpoint* from, Arrival* arrival, int* size, int* error);
  // True as soon as a datagram waits, false when none came within the time.
  bool waitReadable(int timeoutMs);

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  Received receive(void* buffer, int capacity, Endpoint* from, uint32_t* toIp, Arrival* arrival, int* size,
                   int* error);
  int fd_;
};

// The first IPv4 address of the host name (a dotted quad reads as itself); 0 or the error code.
int resolve(const std::string& host, uint32_t* ip);
// True when the text is exactly a dotted quad of four numbers 0 to 255.
bool parseDottedQuad(const std::string& text, uint32_t* ip);

// The name of the error constant ("EADDRINUSE", "EAI_NONAME"), "error %d" for a code without one.
std::string errorName(int code);

}  // namespace plat::net
