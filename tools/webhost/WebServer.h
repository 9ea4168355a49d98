// The web host on HTTP (libmicrohttpd): one thread runs one event loop (epoll) for every
// connection, so a slow or idle peer holds no thread and costs only its memory, which is bounded:
// connections in all and from one address, the request line and headers by a per-connection
// memory limit, and the bodies being read at once. A request has its time from its connection on
// (--request-seconds), which no trickle renews; each path answers its own method and refuses the
// others (405); a form's body bound is checked from its Content-Length before any of it is read;
// every request gets one line in the log, with the sender's address.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

class WebHost;
struct MHD_Daemon;
struct MHD_Connection;

class WebServer {
 public:
  // What one connection may hold of its request line, headers and read buffer.
  static constexpr size_t CONNECTION_MEMORY = 32 * 1024;
  // The bodies being read at once, in all: room for four of the largest crash reports.
  static constexpr size_t HELD_BODIES = 100u << 20;

  explicit WebServer(WebHost& host);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // The port it listens on (any when 0), or -1 when it cannot listen there.
  int bind(const std::string& address, int port);
  // Serves on a thread of its own from when it returns true until stop().
  bool start();
  // Ends the serving and waits for its thread.
  void stop();
  bool isRunning() const { return running; }
  // Connections open now.
  int openConnections() const { return connectionCount; }

  struct Connection;

 private:
  using Clock = std::chrono::steady_clock;

  void loop();
  void sweep(Clock::time_point now);
  bool admitPeer(const std::string& peer);
  void noteRefusedPeer(const std::string& peer);

  friend struct WebServerCalls;

  WebHost& host;
  int listenFd = -1;
  int wakeFd = -1;
  MHD_Daemon* daemon = nullptr;
  std::thread thread;
  std::atomic<bool> stopping{false}, running{false};
  std::atomic<int> connectionCount{0};
  // Only the loop's thread touches these.
  std::unordered_set<Connection*> open;
  std::unordered_map<std::string, int> perAddress;
  struct Refusals {
    Clock::time_point logged;
    int since = 0;
  };
  std::unordered_map<std::string, Refusals> refusedPeers;
  size_t heldBodies = 0;
  Clock::time_point lastSweep;
};
