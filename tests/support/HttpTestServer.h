// A small HTTP/1.1 server on the loopback address for the tests of the HTTP requests: it serves
// one connection at a time on a thread of its own, records every request it reads, and gives
// each the same answer, or none at all (it then waits until the client gives up), or holds it
// until the test releases it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpTestServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool silent = false;  // reads the request, then never answers
    bool held = false;    // reads the request, and answers once released
  };

  struct Request {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
    std::string body;
    std::string header(const std::string& name) const;  // the first of that name, or ""
    bool hasHeader(const std::string& name) const;
  };

  explicit HttpTestServer(Answer answer);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string url() const;  // "http://127.0.0.1:<port>"

  std::vector<Request> requests();
  // The first bytes of every connection, whether or not they made a request.
  std::vector<std::string> firstBytes();
  // Waits up to the bound for this many requests to have been read.
  bool waitForRequests(int count, double seconds);
  // A held answer goes out now (and every later one at once): what a client shows while it waits
  // can be looked at before its answer comes, whatever the machine's speed.
  void release();
  // Waits up to the bound for this many connections to have been closed by their clients.
  bool waitForClosedConnections(int count, double seconds);

 private:
  void serve();
  void handle(int connection);
  bool waitReadable(int fd);  // false when the server stops

  Answer answer_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Request> requests_;
  std::vector<std::string> firstBytes_;
  int closed_ = 0;
  bool stopping_ = false;
  bool released_ = false;
  std::thread thread_;
};

// A TCP port on the loopback address that refuses every connection: bound, never listening.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};
