/*
 * Runs a background thread in which serve accepts a client and handle reads its request, stores a
 * copy and sends the configured answer. The test's thread and the server's share the recorded
 * lists, counters and flags under mutex_, and changed_ wakes whichever side waits for them.
 * Blocking reads go through waitReadable, which also watches a pipe, so the destructor can stop
 * the thread even while a client stays silent.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr size_t kFirstBytes = 16;
constexpr size_t kMaxHead = 65536;

// Leaves the port at zero in bind, so the system picks a free one, and reads the choice back with
// getsockname. The socket does not listen yet, so RefusingPort can use it as it is.
int boundLoopbackSocket(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    std::abort();
  *port = ntohs(a.sin_port);
  return fd;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

bool sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL turns a write to a departed client into an error; without it SIGPIPE would end
    // the whole test program. send may take just part of the data, hence the loop.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Names are compared without regard to case, as HTTP asks. An absent header and an empty one both
// give "", so use hasHeader to tell them apart.
std::string HttpTestServer::Request::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return {};
}

bool HttpTestServer::Request::hasHeader(const std::string& name) const {
  for (const auto& h : headers)
    if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
  return false;
}

HttpTestServer::HttpTestServer(Answer answer) : answer_(std::move(answer)) {
  listenFd_ = boundLoopbackSocket(&port_);
  if (listen(listenFd_, 8) != 0 || pipe(wakeFds_) != 0) std::abort();
  // The thread starts last because serve uses the listening socket and the pipe at once.
  thread_ = std::thread([this] { serve(); });
}

HttpTestServer::~HttpTestServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so that a held handle cannot miss the change between testing its
    // condition and going to sleep.
    stopping_ = true;
  }
  changed_.notify_all();
  char c = 0;
  // Nobody reads this byte, so the pipe stays readable and each later waitReadable returns false
  // too. The descriptors are closed after the join, since the thread polls them until then.
  if (write(wakeFds_[1], &c, 1) != 1) std::abort();
  thread_.join();
  close(listenFd_);
  close(wakeFds_[0]);
  close(wakeFds_[1]);
}

std::string HttpTestServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> HttpTestServer::firstBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return firstBytes_;
}

bool HttpTestServer::waitForClosedConnections(int count, double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return closed_ >= count; });
}

void HttpTestServer::release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

bool HttpTestServer::waitForRequests(int count, double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                           [&] { return static_cast<int>(requests_.size()) >= count; });
}

bool HttpTestServer::waitReadable(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
  }
  // The pipe has priority: if the connection is readable as well, the answer is still false.
  return (fds[1].revents & POLLIN) == 0;
}

void HttpTestServer::serve() {
  while (waitReadable(listenFd_)) {
    int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    handle(connection);
    close(connection);
  }
}

void HttpTestServer::handle(int connection) {
  std::string data;
  char buffer[16384];
  bool open = true;
  size_t headEnd = std::string::npos;
  // False means either that the server stops or that the connection ended; open turns false just
  // in the second case.
  auto receive = [&] {
    if (!waitReadable(connection)) return false;
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) {
      open = false;
      return false;
    }
    data.append(buffer, static_cast<size_t>(n));
    return true;
  };
  // Gives up once 65536 bytes hold no blank line; such a connection leaves its first bytes but no
  // request.
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < kMaxHead && receive()) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    firstBytes_.push_back(data.substr(0, kFirstBytes));
  }

  if (headEnd != std::string::npos) {
    Request request;
    std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the path is the 2 characters from 4.
    size_t s1 = requestLine.find(' '), s2 = requestLine.find(' ', s1 + 1);
    request.method = requestLine.substr(0, s1);
    request.path = requestLine.substr(s1 + 1, s2 - s1 - 1);
    size_t contentLength = 0;
    // Here at stands on the line break before a header, so the header's text begins at at + 2 and
    // ends at the next break.
    for (size_t at = lineEnd; at != std::string::npos && at < head.size();) {
      size_t next = head.find("\r\n", at + 2);
      std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        request.headers.emplace_back(line.substr(0, colon), value);
      }
      at = next;
    }
    if (request.hasHeader("Content-Length"))
      contentLength = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
    // The 4 is the length of the blank line's "\r\n\r\n". Without a Content-Length the body stays
    // empty.
    while (data.size() - headEnd - 4 < contentLength && receive()) {
    }
    request.body = data.substr(headEnd + 4, contentLength);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stored before the answer goes out, so a test can see the request while its answer is held.
      requests_.push_back(request);
    }
    changed_.notify_all();
    if (answer_.held) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return released_ || stopping_; });
    }
    if (!answer_.silent && open) {
      std::string reply = "HTTP/1.1 " + std::to_string(answer_.status) + " " + reasonPhrase(answer_.status) +
                          "\r\nContent-Length: " + std::to_string(answer_.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + answer_.body;
      sendAll(connection, reply);
    }
  }
  // Until the client closes its end (or gives up waiting for an answer).
  while (open && receive()) data.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  // A connection cut short by the server's own stop is not counted.
  if (!open) ++closed_;
  changed_.notify_all();
}

RefusingPort::RefusingPort() {
  fd_ = boundLoopbackSocket(&port_);
}

RefusingPort::~RefusingPort() {
  close(fd_);
}
