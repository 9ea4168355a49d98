// The web host on HTTP (libmicrohttpd): a few threads, each an event loop (epoll) over its share
// of the connections, so a slow or idle peer holds no thread and costs only its memory, which is
// bounded: connections in all, those that have waited a second without their headers from one peer
// address (a few, checked as each starts; the trusted proxy's are not, as it names no sender before
// its headers),
// requests open from one sender (counted once their headers are in), the request line and headers
// by a per-connection memory limit and a deadline of their own (--header-seconds), and the body
// bytes being read at once, spent as they arrive, with one large body a sender at a time. What the
// database answers is answered on a thread of its own, so the pages never wait for an upload. The
// system hands a connection over only once its first bytes have come (or its head's time has
// passed), so one that only connects takes no place. At the connection limit a newcomer that brings
// its whole head is served past it; for another, the network that holds the most connections without
// their headers gives its oldest (see PeerGroups), and when none holds more than the newcomer's would,
// the newcomer is refused. A request has its time from its connection on (--request-seconds), which
// no trickle renews, and a body at least its length at the floor of pace past its grace; a body
// slower than --min-body-rate over its last --body-window-seconds, once that old and past its grace,
// is cut off, and a request cut off mid-body is told so (408, or 503 for the bound of bodies) where
// its socket takes it. A crash report that ends without its answer gives its sender's quota back.
// Each path answers its own method and refuses the others (405); a form's body bound is checked
// from its Content-Length before any of it is read; every request gets one line in the log, with
// the sender's address, and the bounds of connections a line each minute that they acted in.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tools/webhost/PeerGroups.h"

class WebHost;
struct MHD_Daemon;
struct MHD_Connection;

class WebServer {
 public:
  // What one connection may hold of its request line, headers and read buffer.
  static constexpr size_t CONNECTION_MEMORY = 32 * 1024;
  // The body bytes being read at once, in all: room for four of the largest crash reports.
  static constexpr size_t HELD_BODIES = 100u << 20;
  // A body longer than this is a large one (a crash report with its files): a sender sends one at a
  // time.
  static constexpr size_t LARGE_BODY = 64 * 1024;
  // Connections that each serving thread may hold past --max-connections: those that made room for
  // newcomers, until they are closed, and newcomers that brought their whole head.
  static constexpr int ROOM_PER_THREAD = 16;
  // What a newcomer at the limit is looked at for its head: more than any request of the game's.
  static constexpr size_t HEAD_LOOKED_AT = 8 * 1024;
  // Connections that have waited IDLE_AFTER without their headers that one peer address (an IPv6
  // one by its /64) may hold: a browser's few, never the host's. Younger ones do not count: a burst
  // of requests from one address (a household, a benchmark) is on its way by then.
  static constexpr int WAITING_PER_PEER = 8;
  static constexpr std::chrono::milliseconds IDLE_AFTER{1000};
  static constexpr int PEER_IPV6_BITS = 64;

  explicit WebServer(WebHost& host);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // The files it may hold beyond --max-connections: the connections making room.
  static int roomBeyondLimit(int threads) { return ROOM_PER_THREAD * threads; }

  // The port it listens on (any when 0) at an IPv4 or IPv6 address (:: takes IPv4 too), or -1 when
  // it cannot listen there.
  int bind(const std::string& address, int port);
  // Serves on threads of its own from when it returns true until stop().
  bool start();
  // Ends the serving and waits for its threads.
  void stop();
  bool isRunning() const { return running; }
  // Connections open now, those cut off but not yet closed among them.
  int openConnections() const;
  // Body bytes read and held now, in all.
  size_t heldBodyBytes() const;

  struct Connection;

 private:
  using Clock = std::chrono::steady_clock;

  void sweepUntilStopped();
  void answerUntilStopped();
  // Hands a form read whole to the answering thread, the connection suspended until its answer is
  // ready; false once that thread has stopped.
  bool answerLater(Connection& conn, MHD_Connection* c);
  bool release(Connection& conn);
  std::vector<std::string> sweep(Clock::time_point now);
  bool pastPeerBound(Connection& newcomer);
  void makeRoom(Connection& newcomer);
  void startWaiting(Connection& conn);
  void stopWaiting(Connection& conn);
  void cut(Connection& conn);
  void cutOff(Connection& conn, int status);
  bool belowFloor(Connection& conn, Clock::time_point now);
  bool senderClosed(Connection& conn);
  std::string noteRefusedSender(const std::string& sender, Clock::time_point now);
  // The lines of the bounds of connections that are due at the time (every one when `all`).
  std::vector<std::string> boundLines(Clock::time_point now, bool all);
  std::optional<Clock::time_point> nextBoundLine() const;

  friend struct WebServerCalls;

  WebHost& host;
  std::string trustedProxy;  // the proxy's address as a peer's is written; empty: none
  int listenFd = -1;
  MHD_Daemon* daemon = nullptr;
  std::thread sweeper;
  std::atomic<bool> running{false};

  // The forms that the database answers (score uploads, crash reports), on a thread of their own:
  // a serving thread never waits for them.
  struct Job {
    Connection* conn;
    MHD_Connection* c;
  };
  std::thread answerer;
  std::mutex jobsMutex;
  std::condition_variable jobsReady;
  std::deque<Job> jobs;
  bool answererStopping = false;

  // What the serving threads and the sweeper share: under `mutex`, as is every field of a
  // Connection that more than its own thread reads.
  mutable std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::unordered_set<Connection*> open;
  int ending = 0;  // open ones cut off, not yet closed
  // The connections without their headers of each peer address, oldest first, and by network.
  std::unordered_map<std::string, std::list<Connection*>> waiting;
  PeerGroups<Connection*> groups;
  std::unordered_map<std::string, int> perSender;    // requests with their headers in
  std::unordered_map<std::string, int> largeBodies;  // large bodies being read
  struct Refusals {
    Clock::time_point logged;
    int since = 0;
  };
  std::unordered_map<std::string, Refusals> refusedSenders;
  // What a bound of connections did over the minute from the first time it acted, for its line.
  struct Tally {
    std::optional<Clock::time_point> since;
    int closed = 0, refused = 0, beyond = 0;
    std::unordered_set<std::string> addresses, networks;
    void note(const Connection& who, int Tally::*count, Clock::time_point now);
  };
  Tally limitTally, waitingTally;
  size_t heldBodies = 0;
};
