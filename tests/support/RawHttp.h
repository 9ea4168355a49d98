// HTTP/1.1 over a plain TCP socket to a server on this machine, for the tests of the web host:
// whole requests as a client sends them, or the bytes of one written in pieces, slowly or never
// finished, from any loopback address (127.x.y.z), and the reply read back as it came.
#pragma once

#include <string>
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
  // Connected to the port on 127.0.0.1 from the given local address.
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
