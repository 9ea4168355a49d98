// HTTP/1.1 over a plain TCP socket to a server on this machine, for the tests of the web host:
// whole requests as a client sends them, or the bytes of one written in pieces, slowly or never
// finished, from any loopback address (127.x.y.z, or ::1 to the server's IPv6 loopback), and the
// reply read back as it came.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpReply {
  int status = 0;  // 0: no status line came; an interim 1xx answer before it is passed over
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string raw;  // every byte that came
  // The first header of that name (any case), or "".
  std::string header(const std::string& name) const;
};

// One part of a form post: a file part when it has a file name.
struct FormPart {
  std::string name, fileName, data;
};

// A form post's body laid out as the game lays it out.
std::string formBody(const std::vector<FormPart>& parts, const std::string& boundary);

class RawConnection {
 public:
  // Connected to the port on 127.0.0.1 from the given local address, or on ::1 from an IPv6 one.
  explicit RawConnection(int port, const std::string& from = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False once the server has closed its end (or reset the connection).
  bool send(const std::string& bytes);
  // Reads until the server closes the connection or the seconds pass; the reply that came.
  HttpReply reply(double seconds = 60);
  // Whether the server closed the connection within the seconds, 0 for by now (what it sent before
  // is kept).
  bool closedWithin(double seconds);
  const std::string& received() const { return in; }

 private:
  bool readSome(int milliseconds);

  int fd = -1;
  bool ended = false;
  std::string in;
};

// A whole request: its request line, the headers given (each "Name: value"), Host, Content-Length
// when there is a body (unless the headers give it or a Transfer-Encoding), and the body; the reply.
HttpReply httpRequest(int port, const std::string& method, const std::string& path,
                      const std::vector<std::string>& headers = {}, const std::string& body = "",
                      const std::string& from = "127.0.0.1");
// A form post as the game makes it.
HttpReply postForm(int port, const std::string& path, const std::vector<FormPart>& parts,
                   const std::string& from = "127.0.0.1");

// One address opening connections to the port on 127.0.0.1, one each `every` (0: as fast as it can),
// sending `first` once connected (nothing when empty) and no more, and keeping only its newest
// `kept` open (the older closed with a reset, as a flood leaves no state behind), on a thread of its
// own until the object goes and at least `least` were opened.
class ConnectionChurn {
 public:
  ConnectionChurn(int port, const std::string& from, int least, size_t kept,
                  std::chrono::microseconds every = std::chrono::microseconds(0),
                  const std::string& first = "");
  ~ConnectionChurn();
  ConnectionChurn(const ConnectionChurn&) = delete;
  ConnectionChurn& operator=(const ConnectionChurn&) = delete;
  int opened() const { return count; }

 private:
  std::atomic<bool> done{false};
  std::atomic<int> count{0};
  std::thread thread;
};
