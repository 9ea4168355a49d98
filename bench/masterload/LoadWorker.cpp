/*
 * The constructor opens every socket and puts it on one epoll set, registerAll fetches the
 * players' tokens, and run, whose players' heartbeats carry those tokens, sends on schedule and
 * tallies the answers into a Result. Both loops work alike: send what is due, wait for readable
 * sockets, then drain each one and let a lambda judge its replies. The peers vector is the shared
 * state, and a peer's index in it is also its epoll tag. Monotonic time drives the schedule and
 * the resends, while realtime is kept for what is compared with the kernel's arrival stamps.
 */
#include "bench/masterload/LoadWorker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/net/Packet.h"

namespace {

constexpr int kPlayersPerAddress = 8;
constexpr int kJoiners = 64;
// Registrations awaiting their answer at once, so that the master server's socket never overflows.
constexpr size_t kWindow = 64;
// Seconds a registration may go unanswered before it is sent again, as UDP may lose either
// datagram.
constexpr double kResend = 2.0;
// Once the plan's time is over, run schedules nothing new but reads replies for this many seconds
// more.
constexpr double kGrace = 2.0;

double clockSeconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double monotonic() {
  return clockSeconds(CLOCK_MONOTONIC);
}

double realtime() {
  return clockSeconds(CLOCK_REALTIME);
}

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(3);
}

// The address comes in host order and the port stays 0, so the kernel picks a free one and peers
// on one address differ by port. The loop in drain relies on the socket being non-blocking.
int openSocket(uint32_t hostOrderIp) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) fail("socket");
  int on = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) fail("setsockopt(SO_TIMESTAMPNS)");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(hostOrderIp);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) fail("bind");
  return fd;
}

// A place on the globe as the game sends it.
void placeSomewhere(std::mt19937& random, uint16_t out[3]) {
  // A height drawn evenly from [-1, 1) with an even longitude spreads the points evenly over the
  // sphere; an evenly drawn latitude would crowd the poles. With z = 0.6 the radius r is 0.8.
  double z = 2.0 * (random() / 4294967296.0) - 1.0, lo = 2.0 * M_PI * (random() / 4294967296.0);
  double r = std::sqrt(1.0 - z * z);
  out[0] = Packet::floatToHalf(static_cast<float>(r * std::cos(lo)));
  out[1] = Packet::floatToHalf(static_cast<float>(r * std::sin(lo)));
  out[2] = Packet::floatToHalf(static_cast<float>(z));
}

}  // namespace

LoadWorker::LoadWorker(const LoadPlan& plan) : plan(plan) {
  epoll = epoll_create1(EPOLL_CLOEXEC);
  if (epoll < 0) fail("epoll_create1");
  std::mt19937 random(plan.seed * 7919u + static_cast<uint32_t>(plan.worker));
  for (int g = plan.firstPlayer; g < plan.endPlayer; ++g) {
    Peer p;
    p.fd = openSocket(0x7F010000u + static_cast<uint32_t>(g / kPlayersPerAddress));  // 127.1.x.y
    p.global = g;
    // The share is rounded to tenths: 0.3 makes players 0, 1 and 2 of every ten hosts, and 0.25
    // rounds up to the same.
    p.host = (g % 10) < static_cast<int>(std::lround(plan.hostShare * 10));
    masterwire::Beat b;
    placeSomewhere(random, b.location);
    b.range = 1;
    if (p.host) {
      b.hosting = true;
      b.reply = false;
      b.playerCount = 1;
    } else {
      // A friend waiting for a friend: a keyword of its own.
      b.keywordMatch = true;
      b.keyword = "p" + std::to_string(g);
    }
    p.beat = b;
    peers.push_back(std::move(p));
  }
  firstJoiner = peers.size();
  for (int k = 0; k < kJoiners; ++k) {
    Peer p;
    p.fd = openSocket(0x7F020000u + static_cast<uint32_t>(plan.worker * 256 + k / kPlayersPerAddress));
    p.global = -1;
    peers.push_back(std::move(p));
  }
  for (size_t i = 0; i < peers.size(); ++i) {
    epoll_event e{};
    e.events = EPOLLIN;
    // The index stays right because peers keeps its size and order from here on.
    e.data.u32 = static_cast<uint32_t>(i);
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, peers[i].fd, &e) != 0) fail("epoll_ctl");
  }
}

LoadWorker::~LoadWorker() {
  for (Peer& p : peers) close(p.fd);
  close(epoll);
}

// The token goes into peer.beat too, so later heartbeats carry it. Only the copy sent now has its
// reply flag cleared, and as askedAt is not touched, this send is not timed.
void LoadWorker::showToken(Peer& peer, const masterwire::Reply& registered) {
  masterwire::Beat shown = peer.beat;
  shown.token = registered.token;
  shown.reply = false;
  peer.beat.token = registered.token;
  send(peer, shown.bytes());
}

void LoadWorker::send(Peer& peer, const masterwire::Bytes& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = plan.masterIp;
  to.sin_port = htons(plan.masterPort);
  peer.lastSend = monotonic();
  sendto(peer.fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

template <class Each>
void LoadWorker::drain(Peer& peer, Each each) {
  for (;;) {
    uint8_t buffer[2048];
    alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(timespec))];
    iovec data{buffer, sizeof buffer};
    // Built afresh for each datagram, since recvmsg overwrites the control length with what it
    // delivered.
    msghdr m{};
    m.msg_iov = &data;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    ssize_t n = recvmsg(peer.fd, &m, 0);
    if (n < 0) return;
    // Used only if no timestamp comes with the datagram; it is late by as long as the datagram sat
    // in the socket.
    double stamp = realtime();
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
      timespec t;
      std::memcpy(&t, CMSG_DATA(c), sizeof t);
      stamp = static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
    }
    each(masterwire::readReply(buffer, static_cast<size_t>(n)), stamp);
  }
}

void LoadWorker::wait(double seconds) {
  // Rounding up keeps a wait of 0.2 ms from becoming 0 and spinning; a time already past gives 0.
  // If epoll_wait fails, n is -1 and ready stays empty. Readable sockets beyond the 256 show up in
  // a later call, as the set is level-triggered.
  int ms = static_cast<int>(std::clamp(std::ceil(seconds * 1000.0), 0.0, 10.0));
  epoll_event events[256];
  int n = epoll_wait(epoll, events, 256, ms);
  ready.clear();
  for (int i = 0; i < n; ++i) ready.push_back(static_cast<int>(events[i].data.u32));
}

// An answer of type 2 or 0 frees a place in the window for the next player. The result can fall
// short of the share: the deadline may pass, or a type 0 answer finishes a player without
// registering it.
int LoadWorker::registerAll(double deadline) {
  size_t next = 0;
  int registered = 0, done = 0;
  std::vector<size_t> pending;
  // A running game asks for no reply; its first heartbeat, without the token, is answered all the same.
  while (done < static_cast<int>(firstJoiner) && monotonic() < deadline) {
    while (pending.size() < kWindow && next < firstJoiner) {
      send(peers[next], peers[next].beat.bytes());
      pending.push_back(next++);
    }
    double now = monotonic();
    // Each send renews lastSend, so a lost registration is repeated about every two seconds and
    // not on every pass.
    for (size_t i : pending)
      if (now - peers[i].lastSend > kResend) send(peers[i], peers[i].beat.bytes());
    wait(0.01);
    for (int i : ready) {
      Peer& p = peers[static_cast<size_t>(i)];
      drain(p, [&](const masterwire::Reply& r, double) {
        // A resend can bring a second answer to a player already registered; it must not raise the
        // counts again.
        if (p.registered) return;
        bool answered = r.type == 2;
        if (answered) showToken(p, r);
        if (!answered && r.type != 0) return;
        p.registered = answered;
        registered += answered ? 1 : 0;
        ++done;
        std::erase(pending, static_cast<size_t>(i));
      });
    }
  }
  return registered;
}

LoadWorker::Result LoadWorker::run(double start) {
  Result result;
  std::mt19937 random(plan.seed * 104729u + static_cast<uint32_t>(plan.worker));
  // Each player's heartbeats stand at its own offset in the interval, spread over the run's players.
  auto due = [&](size_t i, int round) {
    // With an interval of 30 s and 300 players, player 10 is due 1 s after start, then at 31 s.
    // Peers stand in rising order of number, so only the one at the cursor needs checking.
    return start + (plan.interval * peers[i].global) / plan.players + round * plan.interval;
  };
  size_t cursor = 0;
  int round = 0;
  double end = start + plan.seconds;
  // Infinity switches the event off: its loop never runs and it never sets soonest. At 4 a second
  // the first join comes 0.25 s after start.
  double nextJoin = plan.joinsPerSecond > 0.0 ? start + 1.0 / plan.joinsPerSecond : INFINITY;
  double nextSilence = plan.silencesPerSecond > 0.0 ? start + 1.0 / plan.silencesPerSecond : INFINITY;
  size_t joiner = firstJoiner;
  for (;;) {
    double now = monotonic();
    if (now >= end + kGrace) break;
    double soonest = end + kGrace;
    // The test of firstJoiner guards due() and the modulo below; a worker without players thus
    // plays no joins either.
    if (now < end && firstJoiner > 0) {
      while (due(cursor, round) <= now) {
        Peer& p = peers[cursor];
        if (!p.silent) {
          if (!p.host) {
            ++result.asked;
            p.askedAt = realtime();
          } else {
            ++result.hostBeats;
          }
          send(p, p.beat.bytes());
        }
        if (++cursor == firstJoiner) {
          cursor = 0;
          ++round;
        }
      }
      soonest = std::min(soonest, due(cursor, round));
      // Stepping by the period, not from now, keeps the rate when a pass runs late: at 100 a
      // second, a pass 30 ms behind sends the three missed joins.
      for (; nextJoin <= now; nextJoin += 1.0 / plan.joinsPerSecond) {
        Peer& j = peers[joiner];
        // The sockets are used in turn: at 8 joins a second, each of the 64 comes round again
        // after 8 s.
        if (++joiner == peers.size()) joiner = firstJoiner;
        // A new session has a socket of its own, and so a new token: it comes without one.
        masterwire::Beat b;
        placeSomewhere(random, b.location);
        b.range = 1;
        b.maxPlayers = 2;
        j.beat = b;
        j.askedAt = realtime();
        j.registered = false;
        ++result.joins;
        ++result.asked;
        send(j, j.beat.bytes());
      }
      for (; nextSilence <= now; nextSilence += 1.0 / plan.silencesPerSecond) {
        Peer& p = peers[random() % firstJoiner];
        // A draw that falls on a host or an already silent player is spent, not repeated, so
        // silenced can stay below the planned rate.
        if (p.host || p.silent) continue;
        p.silent = true;
        // A reply still on its way is then not counted as answered.
        p.askedAt = 0.0;
        ++result.silenced;
      }
      soonest = std::min({soonest, nextJoin, nextSilence});
    }
    wait(soonest - now);
    for (int i : ready) {
      Peer& p = peers[static_cast<size_t>(i)];
      drain(p, [&](const masterwire::Reply& r, double stamp) {
        if (r.type == 0) ++result.refusals;
        if (p.host && r.type == 3 && r.youHost) {
          ++result.hostedJoins;
          return;
        }
        if (p.global < 0 && r.type == 3 && !r.youHost) {
          result.matches.add(stamp - p.askedAt);
          ++result.joinsMatched;
          return;
        }
        // A joiner's registration counts as a reply once; its match follows.
        if (r.type != 2 || p.askedAt == 0.0 || (p.global < 0 && p.registered)) return;
        // Hosts never get here, as run leaves their askedAt at 0.
        result.replies.add(stamp - p.askedAt);
        ++result.answered;
        // A joiner keeps askedAt, since its match is timed from the same send; its registered flag
        // prevents a second count instead.
        if (p.global < 0) {
          p.registered = true;
          showToken(p, r);
        } else {
          p.askedAt = 0.0;
        }
      });
    }
  }
  return result;
}
