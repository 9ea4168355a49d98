// The HTTP area: one blocking request over libcurl, made on the caller's thread (the request
// object's worker). HTTPS checks the server's certificate and name; only http and https are spoken.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::http {

struct Request {
  std::string url;
  bool post = false;  // false: GET, and the body is not sent
  const uint8_t* body = nullptr;
  size_t bodySize = 0;
  std::vector<std::string> headers;  // "Name: value", in order
  // Connecting, and any stretch in which no byte moves, may last this long; the whole request ten
  // times as long.
  double timeoutSeconds = 30.0;
  // The reply's body is read up to this many bytes; the rest is never fetched.
  size_t maxReplyBytes = 65536;
  // Set from another thread, it ends the request within about a second, as a failure.
  const std::atomic<bool>* cancel = nullptr;
};

struct Reply {
  bool completed = false;  // false: the request failed, and `error` says why
  int statusCode = 0;
  std::string body;
  bool cut = false;  // the body was longer than the bound
  std::string error;
};

// Safe from any thread; touches nothing but the request and the reply.
Reply perform(const Request& request);

// The schemes a request may be redirected to: one begun over TLS stays on it, so its reply still
// comes from a checked host.
const char* redirectProtocolsFor(const std::string& url);

}  // namespace plat::http
