/*
 * Keeps a set of TCP connections open from one thread, driven by epoll. Each Slot holds the source
 * address of one connection and moves between the open map and the waiting list: a closed
 * connection is reopened from the same address, and a failed attempt is repeated after the next
 * round of events. The destructor sets done and joins the thread, which then closes what is left.
 */
#include "support/IdleFlood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <unordered_map>
#include <vector>

// The lambda copies the arguments, so the thread does not depend on the caller's string.
IdleFlood::IdleFlood(int port, int addresses, int perAddress, std::string first)
    : thread([=, this] { run(port, addresses, perAddress, first); }) {}

IdleFlood::~IdleFlood() {
  done = true;
  thread.join();
}

std::string IdleFlood::address(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "127.%d.%d.1", 10 + n / 256, n % 256);
  return text;
}

void IdleFlood::run(int port, int addresses, int perAddress, const std::string& first) {
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  if (epoll < 0) return;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  struct Slot {
    sockaddr_in from{};
    bool sent = false;  // its first bytes, once connected
  };
  std::unordered_map<int, Slot> open;
  std::vector<Slot> waiting;  // what could not be opened for now, tried again on the next round
  auto openOne = [&](Slot slot) {
    slot.sent = false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      waiting.push_back(slot);
      return;
    }
    const int on = 1;
    // Puts off the choice of the source port from bind to connect, so that bind does not reserve a
    // port for the address by itself.
    setsockopt(fd, SOL_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&slot.from), sizeof slot.from) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
      close(fd);
      waiting.push_back(slot);
      return;
    }
    epoll_event e{};
    // Writability tells that the connect has finished, and is asked for just when there are bytes
    // to send.
    e.events = EPOLLIN | EPOLLRDHUP | (first.empty() ? 0u : static_cast<uint32_t>(EPOLLOUT));
    e.data.fd = fd;
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e);
    open.emplace(fd, slot);
    ++connects;
  };
  for (int a = 0; a < addresses; ++a)
    for (int c = 0; c < perAddress; ++c) {
      Slot slot;
      slot.from.sin_family = AF_INET;
      inet_pton(AF_INET, address(a).c_str(), &slot.from.sin_addr);
      openOne(slot);
    }
  std::vector<epoll_event> events(1024);
  char sink[4096];
  while (!done) {
    // The 20 ms limit also bounds how long a retry or a stop waits when no event comes.
    const int n = epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 20);
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      auto slot = open.find(fd);
      if (slot == open.end()) continue;
      bool closed = (events[i].events & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) != 0;
      if (!closed && (events[i].events & EPOLLOUT) != 0 && !slot->second.sent) {
        closed = send(fd, first.data(), first.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN;
        slot->second.sent = true;
        epoll_event e{};
        // Drops EPOLLOUT, because an idle socket is nearly always writable and would wake the loop
        // without pause.
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.fd = fd;
        epoll_ctl(epoll, EPOLL_CTL_MOD, fd, &e);
      }
      // What the host says before it closes (a refusal) is read and passed over.
      while (!closed && (events[i].events & EPOLLIN) != 0) {
        const ssize_t got = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (got > 0) continue;
        closed = got == 0 || errno != EAGAIN;
        break;
      }
      if (!closed) continue;
      // Copied before the erase destroys it. The entry goes before the reopening, since the new
      // socket may get the same descriptor number and emplace would not replace an old entry.
      const Slot again = slot->second;
      open.erase(slot);
      close(fd);
      openOne(again);
    }
    std::vector<Slot> retry;
    // openOne may append to waiting, so the loop runs over a separate list and tries each slot
    // once a round.
    retry.swap(waiting);
    for (const Slot& s : retry) openOne(s);
  }
  for (const auto& [fd, slot] : open) {
    // A linger time of zero makes close reset the connection at once, leaving none behind in
    // TIME_WAIT.
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(fd);
  }
  close(epoll);
}
