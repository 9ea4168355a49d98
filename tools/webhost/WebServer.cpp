#include "tools/webhost/WebServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <ctime>
#include <memory>

#include "engine/core/Kiv.h"
#include "engine/net/NetHost.h"
#include "platform/Net.h"
#include "tools/webhost/HeaderText.h"
#include "tools/webhost/HttpStatus.h"
#include "tools/webhost/MultipartReader.h"
#include "tools/webhost/WebForm.h"
#include "tools/webhost/WebHost.h"

namespace {

using namespace http_status;
using Clock = std::chrono::steady_clock;

constexpr size_t kLoggedPath = 120;
// How often the loop looks for connections past their time while any are open.
constexpr int kSweepMilliseconds = 100;
// A sender refused its connections gets a line in the log at most this often.
constexpr auto kRefusalLogEvery = std::chrono::seconds(60);
constexpr size_t kRefusedPeersKept = 10000;

// The pages are the host's own: no script, no outside resource, only their inline styles.
const char kPagePolicy[] = "default-src 'none'; style-src 'unsafe-inline'";

// What the log shows of a text from outside: printable and short.
std::string shown(const std::string& text) {
  std::string p = NetHost::printable(text.substr(0, kLoggedPath));
  return text.size() > kLoggedPath ? p + "..." : p;
}

std::string addressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (address == nullptr) return text;
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

bool isLoopback(const std::string& address) {
  uint32_t ip = 0;
  return (plat::net::parseDottedQuad(address, &ip) && (ntohl(ip) >> 24) == 127) || address == "::1";
}

// The sender a proxy on this machine names: the last entry of the last X-Forwarded-For line, which
// is what our own proxy wrote (a client's own lines and entries come before it).
bool forwardedAddress(MHD_Connection* c, std::string* address) {
  const char* header = nullptr;
  MHD_get_connection_values(
      c, MHD_HEADER_KIND,
      [](void* last, MHD_ValueKind, const char* key, const char* value) {
        if (strcasecmp(key, "X-Forwarded-For") == 0) *static_cast<const char**>(last) = value;
        return MHD_YES;
      },
      &header);
  if (header == nullptr) return false;
  const std::string list = header;
  const size_t comma = list.rfind(',');
  const std::string last = header_text::trimmed(list.substr(comma == std::string::npos ? 0 : comma + 1));
  uint32_t ip = 0;
  in6_addr ip6{};
  if (!plat::net::parseDottedQuad(last, &ip) && inet_pton(AF_INET6, last.c_str(), &ip6) != 1) return false;
  *address = last;
  return true;
}

bool readLength(const char* text, size_t* length) {
  if (text == nullptr || *text == '\0') return false;
  const char* end = text + std::char_traits<char>::length(text);
  auto [at, error] = std::from_chars(text, end, *length);
  return error == std::errc() && at == end;
}

}  // namespace

struct WebServer::Connection {
  Clock::time_point accepted;
  std::string peer;    // the socket's address
  std::string sender;  // the peer, or the address a proxy on this machine names
  int fd = -1;
  std::string uri;  // as the request line gave it
  std::string method, path;
  bool begun = false;   // the request reached the handler
  bool logged = false;  // its line is in the log
  bool ended = false;   // cut off at its time
  size_t held = 0;      // body bytes counted against the bound of all
  std::unique_ptr<WebForm> form;
  std::unique_ptr<MultipartReader> reader;
};

// libmicrohttpd's callbacks, all on the loop's thread.
struct WebServerCalls {
  using Connection = WebServer::Connection;

  static Connection* of(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
  }

  static MHD_Result accept(void* cls, const sockaddr* address, socklen_t) {
    return static_cast<WebServer*>(cls)->admitPeer(addressText(address)) ? MHD_YES : MHD_NO;
  }

  static void notify(void* cls, MHD_Connection* c, void** socketContext,
                     MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<WebServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* conn = new Connection;
      conn->accepted = Clock::now();
      const MHD_ConnectionInfo* address = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      conn->peer = addressText(address != nullptr ? address->client_addr : nullptr);
      const MHD_ConnectionInfo* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      conn->fd = fd != nullptr ? fd->connect_fd : -1;
      conn->sender = conn->peer;
      *socketContext = conn;
      server->open.insert(conn);
      ++server->perAddress[conn->peer];
      ++server->connectionCount;
      return;
    }
    auto* conn = static_cast<Connection*>(*socketContext);
    if (conn == nullptr) return;
    if (!conn->logged && conn->begun) {
      server->host.log(Kiv::format("%s %s from %s: closed by the sender before its end",
                                   shown(conn->method).c_str(), shown(conn->path).c_str(),
                                   conn->sender.c_str()));
    } else if (!conn->logged && !conn->uri.empty()) {
      // The library refused the request itself (a header past the memory bound, a malformed line).
      const MHD_ConnectionInfo* status = MHD_get_connection_info(c, MHD_CONNECTION_INFO_HTTP_STATUS);
      const unsigned code = status != nullptr ? status->http_status : 0;
      server->host.log(Kiv::format("Request %s from %s refused before its end%s", shown(conn->uri).c_str(),
                                   conn->sender.c_str(),
                                   code != 0 ? Kiv::format(": %u", code).c_str() : "."));
    }
    server->heldBodies -= conn->held;
    if (--server->perAddress[conn->peer] <= 0) server->perAddress.erase(conn->peer);
    server->open.erase(conn);
    --server->connectionCount;
    delete conn;
    *socketContext = nullptr;
  }

  static void* uriLog(void*, const char* uri, MHD_Connection* c) {
    if (Connection* conn = of(c)) conn->uri = uri;
    return nullptr;
  }

  static MHD_Result queue(WebServer& server, Connection& conn, MHD_Connection* c, const WebHost::Reply& reply,
                          const char* allow = nullptr, bool page = false) {
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    // One request per connection, as the game makes them: what a refused request leaves unread is
    // never taken for the next one.
    MHD_add_response_header(response, "Connection", "close");
    if (allow != nullptr) MHD_add_response_header(response, "Allow", allow);
    if (page) MHD_add_response_header(response, "Content-Security-Policy", kPagePolicy);
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    server.host.log(Kiv::format("%s %s from %s: %d", shown(conn.method).c_str(), shown(conn.path).c_str(),
                                conn.sender.c_str(), reply.status));
    conn.logged = true;
    return queued;
  }

  static MHD_Result begin(WebServer& server, Connection& conn, MHD_Connection* c) {
    using Reply = WebHost::Reply;
    conn.begun = true;
    std::string forwarded;
    if (isLoopback(conn.peer) && forwardedAddress(c, &forwarded)) conn.sender = forwarded;
    const WebHost::Route* route = WebHost::routeOf(conn.path);
    if (route == nullptr) return queue(server, conn, c, Reply::text(NOT_FOUND, "Not found."));
    const bool allowed = route->form ? conn.method == "POST" : conn.method == "GET" || conn.method == "HEAD";
    if (!allowed)
      return queue(server, conn, c, Reply::text(METHOD_NOT_ALLOWED, "Method not allowed."),
                   route->form ? "POST" : "GET, HEAD");
    if (!route->form) return queue(server, conn, c, server.host.answerPage(conn.path), nullptr, true);

    std::string boundary;
    const char* type = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Type");
    switch (MultipartReader::typeOf(type != nullptr ? type : "", &boundary)) {
      case MultipartReader::Type::NOT_A_FORM:
        return queue(server, conn, c, Reply::text(NOT_A_FORM, "Not a form post (multipart/form-data)."));
      case MultipartReader::Type::BAD_BOUNDARY:
        return queue(server, conn, c, Reply::text(BAD_REQUEST, "The form's boundary is malformed."));
      case MultipartReader::Type::FORM:
        break;
    }
    // The bound is checked before any of the body is read: the game always sends its length.
    size_t length = 0;
    if (MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Transfer-Encoding") != nullptr ||
        !readLength(MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length"), &length))
      return queue(server, conn, c, Reply::text(LENGTH_REQUIRED, "A form post needs its Content-Length."));
    const size_t bound = WebHost::maxBodyBytes(conn.path);
    if (length > bound)
      return queue(server, conn, c,
                   Reply::text(TOO_LARGE, Kiv::format("The body is larger than %zu bytes.", bound)));
    // Room first: a sender refused as busy has spent none of its quota.
    if (server.heldBodies + length > WebServer::HELD_BODIES)
      return queue(server, conn, c, Reply::text(UNAVAILABLE, "The server is busy. Please try again later."));
    if (std::optional<Reply> refusal =
            server.host.admit(conn.path, conn.sender, static_cast<int64_t>(std::time(nullptr))))
      return queue(server, conn, c, *refusal);
    conn.held = length;
    server.heldBodies += length;
    conn.form = std::make_unique<WebForm>(WebHost::formRules(conn.path));
    conn.reader = std::make_unique<MultipartReader>(boundary, *conn.form);
    return MHD_YES;
  }

  static MHD_Result handle(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                           const char* data, size_t* size, void** requestContext) {
    auto& server = *static_cast<WebServer*>(cls);
    Connection* conn = of(c);
    if (conn == nullptr) return MHD_NO;
    if (*requestContext == nullptr) {
      *requestContext = conn;
      conn->method = method;
      conn->path = url;
      return begin(server, *conn, c);
    }
    if (conn->reader == nullptr) {  // answered already: the rest is not read
      *size = 0;
      return MHD_YES;
    }
    // What was read before the sweep cut the connection off: its line is in the log already.
    if (conn->ended) return MHD_NO;
    if (*size > 0) {
      // Nothing can be answered in the middle of a body: a request past its time is cut off.
      if (Clock::now() >
          conn->accepted + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(server.host.getOptions().requestSeconds))) {
        server.host.log(Kiv::format("%s %s from %s: %d (cut off: longer than %g s)",
                                    shown(conn->method).c_str(), shown(conn->path).c_str(),
                                    conn->sender.c_str(), REQUEST_TIMEOUT,
                                    server.host.getOptions().requestSeconds));
        conn->logged = true;
        return MHD_NO;
      }
      conn->reader->add(data, *size);
      *size = 0;
      return MHD_YES;
    }
    conn->reader->finish();
    return queue(server, *conn, c,
                 server.host.answerForm(conn->path, *conn->form, conn->sender,
                                        static_cast<int64_t>(std::time(nullptr))));
  }
};

WebServer::WebServer(WebHost& webHost) : host(webHost) {}

WebServer::~WebServer() {
  stop();
  if (daemon == nullptr && listenFd >= 0) close(listenFd);
}

bool WebServer::admitPeer(const std::string& peer) {
  const auto found = perAddress.find(peer);
  if (found == perAddress.end() || found->second < host.getOptions().perAddress) return true;
  noteRefusedPeer(peer);
  return false;
}

void WebServer::noteRefusedPeer(const std::string& peer) {
  const Clock::time_point now = Clock::now();
  if (refusedPeers.size() >= kRefusedPeersKept) refusedPeers.clear();
  auto [entry, added] = refusedPeers.try_emplace(peer);
  Refusals& r = entry->second;
  ++r.since;
  if (!added && now - r.logged < kRefusalLogEvery) return;
  host.log(
      Kiv::format("Connections from %s refused: %d open from that address (%d refused since the last line).",
                  peer.c_str(), host.getOptions().perAddress, r.since));
  r.logged = now;
  r.since = 0;
}

int WebServer::bind(const std::string& address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t length = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, SOMAXCONN) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    close(fd);
    return -1;
  }
  if (listenFd >= 0) close(listenFd);
  listenFd = fd;
  return ntohs(a.sin_port);
}

bool WebServer::start() {
  if (listenFd < 0 || daemon != nullptr) return false;
  const WebHost::Options& o = host.getOptions();
  daemon = MHD_start_daemon(MHD_USE_EPOLL, 0, &WebServerCalls::accept, this, &WebServerCalls::handle, this,
                            MHD_OPTION_LISTEN_SOCKET, listenFd, MHD_OPTION_CONNECTION_LIMIT,
                            static_cast<unsigned>(o.maxConnections), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                            CONNECTION_MEMORY, MHD_OPTION_NOTIFY_CONNECTION, &WebServerCalls::notify, this,
                            MHD_OPTION_URI_LOG_CALLBACK, &WebServerCalls::uriLog, this, MHD_OPTION_END);
  if (daemon == nullptr) return false;
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
  wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (info == nullptr || wakeFd < 0) {
    MHD_stop_daemon(daemon);
    daemon = nullptr;
    listenFd = -1;
    return false;
  }
  running = true;
  const int loopFd = info->epoll_fd;
  thread = std::thread([this, loopFd] {
    const int events = epoll_create1(EPOLL_CLOEXEC);
    epoll_event in{};
    in.events = EPOLLIN;
    epoll_ctl(events, EPOLL_CTL_ADD, loopFd, &in);
    epoll_ctl(events, EPOLL_CTL_ADD, wakeFd, &in);
    while (!stopping) {
      MHD_UNSIGNED_LONG_LONG next = 0;
      int wait = MHD_get_timeout(daemon, &next) == MHD_YES
                     ? static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(next, INT_MAX))
                     : -1;
      if (!open.empty()) wait = wait < 0 ? kSweepMilliseconds : std::min(wait, kSweepMilliseconds);
      epoll_event ready[2];
      epoll_wait(events, ready, 2, wait);
      MHD_run(daemon);
      sweep(Clock::now());
    }
    close(events);
    running = false;
  });
  return true;
}

// A connection past its time is shut down, whatever it is doing (silent, trickling, or slow to take
// its answer); the library then sees its end and closes it.
void WebServer::sweep(Clock::time_point now) {
  if (now - lastSweep < std::chrono::milliseconds(kSweepMilliseconds)) return;
  lastSweep = now;
  const double seconds = host.getOptions().requestSeconds;
  const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (Connection* conn : open) {
    if (conn->ended || now <= conn->accepted + limit) continue;
    conn->ended = true;
    shutdown(conn->fd, SHUT_RDWR);
    if (conn->logged) continue;
    conn->logged = true;
    host.log(conn->begun
                 ? Kiv::format("%s %s from %s: %d (cut off: longer than %g s)", shown(conn->method).c_str(),
                               shown(conn->path).c_str(), conn->sender.c_str(), REQUEST_TIMEOUT, seconds)
                 : Kiv::format("Connection from %s cut off: no whole request within %g s.",
                               conn->sender.c_str(), seconds));
  }
}

void WebServer::stop() {
  if (thread.joinable()) {
    stopping = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    thread.join();
  }
  if (daemon != nullptr) {
    MHD_stop_daemon(daemon);  // closes the listening socket too
    daemon = nullptr;
    listenFd = -1;
  }
  if (wakeFd >= 0) close(wakeFd);
  wakeFd = -1;
}
