// The web host on HTTP (cpp-httplib): each path answers its own method and refuses the others
// (405), every request is bounded in its size, its fields and its time, and every request gets
// one line in the log.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class WebHost;

namespace httplib {
class Server;
}

class WebServer {
 public:
  // Requests served at once; more wait for a thread.
  static constexpr int THREADS = 8;
  // The longest wait for the next bytes of a request, or for a reply to be taken, in seconds.
  static constexpr int STALL_SECONDS = 10;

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
  bool isRunning() const;

 private:
  void addRoutes();

  WebHost& host;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<bool> ended{false};
};
