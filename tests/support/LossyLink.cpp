/*
 * Passes datagrams between clients and one server through a pair of UDP sockets per way. pump
 * collects what has arrived, take decides the fate of each datagram and puts the survivors in
 * held, and pump then sends those that are due. The faults and the seeded generator are shared by
 * all ways, so the order in which datagrams are taken decides which of them are hit. sendAsClient
 * and sendAsServer go straight to a socket, past that queue.
 */
#include "support/LossyLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Kiv.h"

namespace {

// A socket on the loopback address 127.0.0.1 plus `host` (the whole of 127/8 is loopback).
int openSocket(uint32_t host = 0) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Asks for a 1 MiB receive buffer, so that a burst sent between two pumps is less likely to be
  // lost in the system, where the link could not count it.
  int size = 1 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK + host);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return fd;
}

NetAddress boundAddress(int fd) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  NetAddress address;
  std::memcpy(address.bytes(), &a.sin_addr, 4);
  address.setPort(ntohs(a.sin_port));
  return address;
}

sockaddr_in toSockaddr(const NetAddress& address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  std::memcpy(&a.sin_addr, address.bytes(), 4);
  a.sin_port = htons(static_cast<uint16_t>(address.getPort()));
  return a;
}

// Everything waiting on the socket, in the order it came.
void drain(int fd, std::vector<std::vector<uint8_t>>& into, NetAddress* from) {
  // Large enough for the largest UDP datagram, so nothing is cut off.
  static uint8_t buffer[65536];
  for (;;) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&a), &n);
    // The socket does not block, so an empty queue ends the loop here. A datagram of zero length
    // gives 0 and is kept. After several datagrams, from holds the sender of the last.
    if (got < 0) return;
    into.emplace_back(buffer, buffer + got);
    if (from != nullptr) {
      std::memcpy(from->bytes(), &a.sin_addr, 4);
      from->setPort(ntohs(a.sin_port));
    }
  }
}

}  // namespace

LossyLink::LossyLink(uint32_t seed, const Faults& faults, const NetAddress& server)
    : faults(faults), server(server) {
  random.seed(seed);
}

LossyLink::~LossyLink() {
  for (Way& w : ways) {
    close(w.clientSide);
    close(w.serverSide);
  }
}

NetAddress LossyLink::addWay() {
  Way w;
  w.clientSide = openSocket();
  // The server sees each client come from an address of its own, as from a machine of its own.
  w.serverSide = openSocket(1 + static_cast<uint32_t>(ways.size() % 250));
  ways.push_back(std::move(w));
  return boundAddress(ways.back().clientSide);
}

double LossyLink::draw() {
  // Divides by 2 to the power of 32, so the result stays below 1: a probability of 1 hits each
  // time and 0 does not hit.
  return random.next() / 4294967296.0;
}

void LossyLink::pump(int64_t sentSoFar) {
  // Wait until everything sent has come in; only a broken test reaches the time-out.
  for (int rounds = 0;; ++rounds) {
    // sentSoFar is a running total, so it is compared with all datagrams taken in earlier pumps
    // plus those now in the buffers.
    int64_t have = received;
    for (Way& w : ways) {
      NetAddress from;
      size_t before = w.fromClient.size();
      drain(w.clientSide, w.fromClient, &from);
      if (w.fromClient.size() > before) {
        w.client = from;
        w.clientKnown = true;
      }
      drain(w.serverSide, w.fromServer, nullptr);
      have += static_cast<int64_t>(w.fromClient.size() + w.fromServer.size());
    }
    // With polls of at most 50 ms, the bound of 200 rounds comes to about ten seconds.
    if (have >= sentSoFar || rounds > 200) break;
    std::vector<pollfd> fds;
    for (Way& w : ways) {
      fds.push_back({w.clientSide, POLLIN, 0});
      fds.push_back({w.serverSide, POLLIN, 0});
    }
    poll(fds.data(), fds.size(), 50);
  }
  // Goes by way and direction, not by arrival across sockets, so that the same traffic meets the
  // same draws on each run with a seed.
  for (size_t i = 0; i < ways.size(); ++i) {
    for (auto& bytes : ways[i].fromClient) take(i, true, std::move(bytes));
    for (auto& bytes : ways[i].fromServer) take(i, false, std::move(bytes));
    ways[i].fromClient.clear();
    ways[i].fromServer.clear();
  }
  double now = kiv->getTime();
  std::stable_sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
    // Equal due times fall back on the order of taking, so without jitter datagrams are not
    // reordered.
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  size_t sent = 0;
  for (; sent < held.size() && held[sent].due <= now; ++sent) {
    Held& h = held[sent];
    Way& w = ways[h.way];
    // With no known client address the datagram cannot be sent; it is still erased below and not
    // counted as forwarded.
    if (!h.toServer && !w.clientKnown) continue;
    sockaddr_in to = toSockaddr(h.toServer ? server : w.client);
    // Sends from the socket that the receiver itself talks to, so the source address is the one it
    // expects.
    int fd = h.toServer ? w.serverSide : w.clientSide;
    sendto(fd, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ++forwarded;
    if (h.toServer) ++forwardedToServer;
  }
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(sent));
}

void LossyLink::sendAsClient(size_t way, const std::vector<uint8_t>& bytes) {
  sockaddr_in to = toSockaddr(server);
  sendto(ways.at(way).serverSide, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void LossyLink::sendAsServer(size_t way, const std::vector<uint8_t>& bytes) {
  const Way& w = ways.at(way);
  if (!w.clientKnown) return;
  sockaddr_in to = toSockaddr(w.client);
  sendto(w.clientSide, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void LossyLink::take(size_t way, bool toServer, std::vector<uint8_t> bytes) {
  ++received;
  if (draw() < faults.loss) {
    ++dropped;
    return;
  }
  // A dropped datagram uses one draw; a survivor uses two and one more per copy. Changing this
  // order changes every later fate under a given seed. With latency 0.05, jitter 0.02 and a draw
  // of 0.5, a copy is due 0.06 seconds from now.
  int copies = draw() < faults.duplicate ? 2 : 1;
  if (copies == 2) ++duplicated;
  double now = kiv->getTime();
  for (int i = 0; i < copies; ++i)
    held.push_back({now + faults.latency + draw() * faults.jitter, nextOrder++, way, toServer, bytes});
}
