/*
 * Speaks HTTP over loopback sockets: httpRequest builds a request's text, sends it through a
 * RawConnection and parses what comes back, and postForm gives it a multipart body. A
 * RawConnection gathers the bytes in one buffer and notes the end of the stream; reply() parses
 * that buffer once the server has closed or the time is up. ConnectionChurn stands apart, opening
 * and resetting sockets on its own thread, steered by two atomics.
 */
#include "support/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>

namespace {

const char kBoundary[] = "---------------------------7d33992b80330";

HttpReply parse(const std::string& all) {
  HttpReply r;
  r.raw = all;
  // An interim answer (100 Continue) comes before the reply.
  std::string raw = all;
  // The prefix fits each status from 100 to 199. "HTTP/1.1 100 Continue" and its blank line are 25
  // characters, which go, and the next status line moves to the front.
  while (raw.rfind("HTTP/1.1 1", 0) == 0 && raw.find("\r\n\r\n") != std::string::npos)
    raw.erase(0, raw.find("\r\n\r\n") + 4);
  const size_t headEnd = raw.find("\r\n\r\n");
  // "HTTP/1.1 200" is 12 characters with the code at 9 to 11; anything shorter keeps status 0 and
  // just its raw bytes.
  if (raw.rfind("HTTP/1.", 0) != 0 || raw.size() < 12) return r;
  r.status = std::atoi(raw.substr(9, 3).c_str());
  const std::string head = raw.substr(0, headEnd);
  for (size_t at = head.find("\r\n"); at != std::string::npos;) {
    const size_t next = head.find("\r\n", at + 2);
    const std::string line =
        head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      r.headers.emplace_back(line.substr(0, colon), value);
    }
    at = next;
  }
  if (headEnd != std::string::npos) r.body = raw.substr(headEnd + 4);
  // The length only cuts off surplus bytes: a body that came short stays short, and a chunked one
  // keeps its chunk sizes.
  const std::string length = r.header("Content-Length");
  if (!length.empty() && r.body.size() > std::strtoul(length.c_str(), nullptr, 10))
    r.body.resize(std::strtoul(length.c_str(), nullptr, 10));
  return r;
}

}  // namespace

std::string HttpReply::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return {};
}

std::string formBody(const std::vector<FormPart>& parts, const std::string& boundary) {
  std::string body;
  for (const FormPart& p : parts) {
    // Each delimiter brings its own line break, the first too. With boundary B, data "1" is
    // followed by a line break and --B, or --B-- after the last part.
    body += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
    if (!p.fileName.empty())
      body += "; filename=\"" + p.fileName + "\"\r\nContent-Type: application/octet-stream";
    body += "\r\n\r\n" + p.data;
  }
  return body + "\r\n--" + boundary + "--\r\n";
}

RawConnection::RawConnection(int port, const std::string& from) {
  sockaddr_in local{}, a{};
  local.sin_family = a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  sockaddr_in6 local6{}, a6{};
  local6.sin6_family = a6.sin6_family = AF_INET6;
  a6.sin6_addr = in6addr_loopback;
  a6.sin6_port = a.sin_port;
  // The text of the address picks the family: what parses as IPv6 connects to ::1, the rest must
  // be IPv4. Text that is neither leaves fd at -1, which send and readSome answer with false.
  const bool v6 = inet_pton(AF_INET6, from.c_str(), &local6.sin6_addr) == 1;
  if (!v6 && inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1) return;
  fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // Binding first fixes the source address; the local port stays 0, so the system picks one.
  const bool connected = v6 ? ::bind(fd, reinterpret_cast<sockaddr*>(&local6), sizeof local6) == 0 &&
                                  connect(fd, reinterpret_cast<sockaddr*>(&a6), sizeof a6) == 0
                            : ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                                  connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (!connected) {
    close(fd);
    fd = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd >= 0) close(fd);
}

bool RawConnection::send(const std::string& bytes) {
  size_t sent = 0;
  while (fd >= 0 && !ended && sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the test. One
    // call may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd >= 0 && sent == bytes.size();
}

bool RawConnection::readSome(int milliseconds) {
  if (fd < 0 || ended) return false;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, milliseconds) != 1) return false;
  char buffer[65536];
  const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) {
    ended = true;
    return false;
  }
  in.append(buffer, static_cast<size_t>(n));
  return true;
}

bool RawConnection::closedWithin(double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  // One look at least, so that 0 s tells what has come by now.
  do {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // Waits in slices of at most 50 ms. The clamp also keeps a deadline just passed from giving
    // poll a negative time, which means no limit.
    readSome(static_cast<int>(std::clamp<long long>(left, 0, 50)));
  } while (!ended && fd >= 0 && Clock::now() < end);
  // Takes in what had arrived by the deadline, so that a close queued behind data is still seen.
  while (!ended && readSome(0)) {
  }
  return ended;
}

HttpReply RawConnection::reply(double seconds) {
  closedWithin(seconds);
  return parse(in);
}

HttpReply httpRequest(int port, const std::string& method, const std::string& path,
                      const std::vector<std::string>& headers, const std::string& body,
                      const std::string& from) {
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  bool sized = false;
  for (const std::string& h : headers) {
    request += h + "\r\n";
    sized = sized || h.find("Transfer-Encoding:") != std::string::npos || h.rfind("Content-Length:", 0) == 0;
  }
  // An empty POST or PUT still sends "Content-Length: 0", which tells the server that no body
  // follows.
  if (!sized && (!body.empty() || method == "POST" || method == "PUT"))
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n" + body;
  RawConnection c(port, from);
  // The result is passed over, since a server may answer and close before it has read the whole
  // request.
  c.send(request);
  return c.reply();
}

HttpReply postForm(int port, const std::string& path, const std::vector<FormPart>& parts,
                   const std::string& from) {
  return httpRequest(port, "POST", path,
                     {std::string("Content-Type: multipart/form-data; boundary=") + kBoundary},
                     formBody(parts, kBoundary), from);
}

ConnectionChurn::ConnectionChurn(int port, const std::string& from, int least, size_t kept,
                                 std::chrono::microseconds every, const std::string& first) {
  thread = std::thread([=, this] {
    sockaddr_in local{}, to{};
    local.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    std::deque<int> fds;
    auto drop = [&fds] {
      // Lingering for 0 seconds makes close send a reset, so no TIME_WAIT state stays behind.
      const linger reset{1, 0};
      setsockopt(fds.front(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(fds.front());
      fds.pop_front();
    };
    while (!done || count < least) {
      // What sends waits for its connection; what sends nothing does not.
      const int fd = socket(AF_INET, SOCK_STREAM | (first.empty() ? SOCK_NONBLOCK : 0) | SOCK_CLOEXEC, 0);
      if (fd < 0) break;
      fds.push_back(fd);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
          (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 || errno == EINPROGRESS)) {
        // A non-blocking connect normally answers EINPROGRESS, so the count takes in connections
        // still being made.
        ++count;
        if (!first.empty()) ::send(fd, first.data(), first.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      if (fds.size() > kept) drop();
      std::this_thread::sleep_for(every);
    }
    while (!fds.empty()) drop();
  });
}

ConnectionChurn::~ConnectionChurn() {
  // The loop also looks at the count, so the join can wait until `least` is reached.
  done = true;
  thread.join();
}
