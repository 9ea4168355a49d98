#include "tools/webhost/WebServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "engine/core/Kiv.h"
#include "engine/net/HTTPfile.h"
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
// How often the sweeper looks for connections past their time while any are open.
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// A sender refused its requests, and the connection limit, get a line in the log at most this often.
constexpr auto kRefusalLogEvery = std::chrono::seconds(60);
constexpr size_t kRefusedSendersKept = 10000;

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

// An address as a peer's is written, or "" for none.
std::string peerText(const std::string& address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return "";
  return addressText(reinterpret_cast<const sockaddr*>(&a));
}

// The sender our proxy names: the last entry of the last X-Forwarded-For line, which is what the
// proxy wrote (a client's own lines and entries come before it).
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

// Whether the request has Content-Length lines that do not all say the same: the library reads the
// first, a proxy before it may have read another.
bool lengthsDisagree(MHD_Connection* c) {
  struct Seen {
    const char* first = nullptr;
    bool disagree = false;
  } seen;
  MHD_get_connection_values(
      c, MHD_HEADER_KIND,
      [](void* cls, MHD_ValueKind, const char* key, const char* value) {
        auto* s = static_cast<Seen*>(cls);
        if (strcasecmp(key, "Content-Length") != 0) return MHD_YES;
        if (s->first == nullptr)
          s->first = value;
        else if (std::strcmp(s->first, value) != 0)
          s->disagree = true;
        return MHD_YES;
      },
      &seen);
  return seen.disagree;
}

Clock::duration durationOf(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

struct WebServer::Connection {
  Clock::time_point accepted;
  std::string peer;  // the socket's address
  int fd = -1;
  std::string uri;  // as the request line gave it; its own thread's alone
  // Under the server's mutex from here on.
  std::string sender;     // the peer, or the address the trusted proxy names
  std::string senderKey;  // what the sender's limits count it under
  std::string method, path;
  bool begun = false;      // its headers are in: the request reached the handler
  bool counted = false;    // among its sender's requests
  bool large = false;      // among its sender's large bodies
  bool reading = false;    // its body is coming
  bool answering = false;  // the host is working on its answer
  bool logged = false;     // its line is in the log
  bool ended = false;      // cut off: its time, its pace, or room for a newcomer
  Clock::time_point bodyStarted;
  size_t held = 0;  // body bytes counted against the bound of all
  // Its own thread's alone, but for `answer`, which the answering thread writes while the
  // connection is suspended.
  std::unique_ptr<WebForm> form;
  std::unique_ptr<MultipartReader> reader;
  std::optional<WebHost::Reply> answer;
};

// libmicrohttpd's callbacks, each on the serving thread of its connection.
struct WebServerCalls {
  using Connection = WebServer::Connection;

  static Connection* of(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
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
      std::string line;
      {
        std::lock_guard<std::mutex> lock(server->mutex);
        if (server->open.empty()) server->wake.notify_one();
        server->open.insert(conn);
        line = server->makeRoom(*conn);
      }
      if (!line.empty()) server->host.log(line);
      return;
    }
    auto* conn = static_cast<Connection*>(*socketContext);
    if (conn == nullptr) return;
    std::string line;
    {
      std::lock_guard<std::mutex> lock(server->mutex);
      if (!conn->logged && conn->begun) {
        line = Kiv::format("%s %s from %s: closed by the sender before its end", shown(conn->method).c_str(),
                           shown(conn->path).c_str(), conn->sender.c_str());
      } else if (!conn->logged && !conn->uri.empty()) {
        // The library refused the request itself (a header past the memory bound, a malformed line).
        const MHD_ConnectionInfo* status = MHD_get_connection_info(c, MHD_CONNECTION_INFO_HTTP_STATUS);
        const unsigned httpStatus = status != nullptr ? status->http_status : 0;
        line = Kiv::format("Request %s from %s refused before its end%s", shown(conn->uri).c_str(),
                           conn->sender.c_str(),
                           httpStatus != 0 ? Kiv::format(": %u", httpStatus).c_str() : ".");
      }
      server->release(*conn);
      if (conn->ended) --server->ending;
      server->open.erase(conn);
    }
    if (!line.empty()) server->host.log(line);
    delete conn;
    *socketContext = nullptr;
  }

  // The request is over (answered, or its connection gone): it no longer counts for its sender or
  // against the bound of bodies, while the connection may still take its time to close.
  static void completed(void* cls, MHD_Connection* c, void**, MHD_RequestTerminationCode) {
    auto* server = static_cast<WebServer*>(cls);
    if (Connection* conn = of(c)) {
      std::lock_guard<std::mutex> lock(server->mutex);
      server->release(*conn);
    }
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
    bool logged = false;
    {
      std::lock_guard<std::mutex> lock(server.mutex);
      logged = conn.logged;
      conn.logged = true;
      conn.answering = false;
      conn.reading = false;
    }
    if (!logged)
      server.host.log(Kiv::format("%s %s from %s: %d", shown(conn.method).c_str(), shown(conn.path).c_str(),
                                  conn.sender.c_str(), reply.status));
    return queued;
  }

  // The request's headers are in: who sent it, whether the sender may have another open, and what
  // is refused before any of its body.
  static MHD_Result begin(WebServer& server, Connection& conn, MHD_Connection* c, const char* method,
                          const char* url) {
    using Reply = WebHost::Reply;
    const WebHost::Options& options = server.host.getOptions();
    std::string sender = conn.peer;
    std::string forwarded;
    if (!server.trustedProxy.empty() && conn.peer == server.trustedProxy && forwardedAddress(c, &forwarded))
      sender = forwarded;
    std::string refusedLine;
    {
      std::lock_guard<std::mutex> lock(server.mutex);
      if (conn.ended) return MHD_NO;
      conn.begun = true;
      conn.method = method;
      conn.path = url;
      conn.sender = sender;
      conn.senderKey = AddressQuota::keyOf(sender);
      int& count = server.perSender[conn.senderKey];
      if (count < options.perAddress) {
        ++count;
        conn.counted = true;
      } else {
        refusedLine = server.noteRefusedSender(conn.sender, Clock::now());
      }
    }
    if (!conn.counted) {
      if (!refusedLine.empty()) server.host.log(refusedLine);
      return queue(server, conn, c,
                   Reply::text(TOO_MANY, "Too many connections from here. Please try again later."));
    }
    if (lengthsDisagree(c))
      return queue(server, conn, c, Reply::text(BAD_REQUEST, "The request's Content-Length lines disagree."));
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
    std::optional<Reply> busy;
    {
      std::lock_guard<std::mutex> lock(server.mutex);
      if (server.heldBodies + length > WebServer::HELD_BODIES) {
        busy = Reply::text(UNAVAILABLE, "The server is busy. Please try again later.");
      } else if (length > WebServer::LARGE_BODY) {
        int& large = server.largeBodies[conn.senderKey];
        if (large > 0) {
          busy = Reply::text(TOO_MANY, "One error report at a time from here. Please try again later.");
        } else {
          ++large;
          conn.large = true;
        }
      }
    }
    if (busy) return queue(server, conn, c, *busy);
    if (std::optional<Reply> refusal =
            server.host.admit(conn.path, conn.sender, static_cast<int64_t>(std::time(nullptr)), length))
      return queue(server, conn, c, *refusal);
    conn.form = std::make_unique<WebForm>(WebHost::formRules(conn.path));
    conn.reader = std::make_unique<MultipartReader>(boundary, *conn.form);
    std::lock_guard<std::mutex> lock(server.mutex);
    conn.reading = true;
    conn.bodyStarted = Clock::now();
    return MHD_YES;
  }

  // A piece of the body as it comes: counted against the bound of all before it is kept.
  static MHD_Result take(WebServer& server, Connection& conn, const char* data, size_t size) {
    const WebHost::Options& options = server.host.getOptions();
    std::string line;
    {
      std::lock_guard<std::mutex> lock(server.mutex);
      // What was read before the sweeper cut the connection off: its line is in the log already.
      if (conn.ended) return MHD_NO;
      // Nothing can be answered in the middle of a body: a request past its time, or one that the
      // bound of all cannot hold now, is cut off.
      if (Clock::now() > conn.accepted + durationOf(options.requestSeconds)) {
        line = Kiv::format("%s %s from %s: %d (cut off: longer than %g s)", shown(conn.method).c_str(),
                           shown(conn.path).c_str(), conn.sender.c_str(), REQUEST_TIMEOUT,
                           options.requestSeconds);
      } else if (server.heldBodies + size > WebServer::HELD_BODIES) {
        line = Kiv::format("%s %s from %s: %d (cut off: the bodies being read fill their bound)",
                           shown(conn.method).c_str(), shown(conn.path).c_str(), conn.sender.c_str(),
                           UNAVAILABLE);
      } else {
        server.heldBodies += size;
        conn.held += size;
      }
      if (!line.empty()) {
        conn.logged = true;
        conn.ended = true;
        ++server.ending;
      }
    }
    if (!line.empty()) {
      server.host.log(line);
      return MHD_NO;
    }
    conn.reader->add(data, size);
    return MHD_YES;
  }

  static MHD_Result handle(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                           const char* data, size_t* size, void** requestContext) {
    auto& server = *static_cast<WebServer*>(cls);
    Connection* conn = of(c);
    if (conn == nullptr) return MHD_NO;
    if (*requestContext == nullptr) {
      *requestContext = conn;
      return begin(server, *conn, c, method, url);
    }
    if (conn->answer) return queue(server, *conn, c, *conn->answer);  // back from the answering thread
    if (conn->reader == nullptr) {  // answered already: the rest is not read
      *size = 0;
      return MHD_YES;
    }
    if (*size > 0) {
      const MHD_Result taken = take(server, *conn, data, *size);
      *size = 0;
      return taken;
    }
    conn->reader->finish();
    {
      std::lock_guard<std::mutex> lock(server.mutex);
      if (conn->ended) return MHD_NO;
      conn->reading = false;
      conn->answering = true;
    }
    // The connection test needs no database.
    if (conn->path != HTTPfile::PATH_NETTEST && server.answerLater(*conn, c)) return MHD_YES;
    return queue(server, *conn, c,
                 server.host.answerForm(conn->path, *conn->form, conn->sender,
                                        static_cast<int64_t>(std::time(nullptr))));
  }
};

WebServer::WebServer(WebHost& webHost)
    : host(webHost), trustedProxy(peerText(webHost.getOptions().trustProxy)) {}

WebServer::~WebServer() {
  stop();
  if (daemon == nullptr && listenFd >= 0) close(listenFd);
}

int WebServer::openConnections() const {
  std::lock_guard<std::mutex> lock(mutex);
  return static_cast<int>(open.size());
}

// Under the mutex: what the request counted for.
void WebServer::release(Connection& conn) {
  heldBodies -= conn.held;
  conn.held = 0;
  if (conn.counted && --perSender[conn.senderKey] <= 0) perSender.erase(conn.senderKey);
  if (conn.large && --largeBodies[conn.senderKey] <= 0) largeBodies.erase(conn.senderKey);
  conn.counted = conn.large = false;
}

bool WebServer::answerLater(Connection& conn, MHD_Connection* c) {
  std::lock_guard<std::mutex> lock(jobsMutex);
  if (answererStopping) return false;
  // Suspended before the job is seen, so that its resumption never comes first.
  MHD_suspend_connection(c);
  jobs.push_back({&conn, c});
  jobsReady.notify_one();
  return true;
}

// The jobs in their order, until stopped with none left: no connection stays suspended.
void WebServer::answerUntilStopped() {
  std::unique_lock<std::mutex> lock(jobsMutex);
  while (true) {
    jobsReady.wait(lock, [this] { return answererStopping || !jobs.empty(); });
    if (jobs.empty()) return;
    const Job job = jobs.front();
    jobs.pop_front();
    lock.unlock();
    Connection& conn = *job.conn;
    conn.answer =
        host.answerForm(conn.path, *conn.form, conn.sender, static_cast<int64_t>(std::time(nullptr)));
    MHD_resume_connection(job.c);
    lock.lock();
  }
}

size_t WebServer::heldBodyBytes() const {
  std::lock_guard<std::mutex> lock(mutex);
  return heldBodies;
}

// Under the mutex, for a newcomer: past the connection limit, the oldest connection that has not
// finished its headers gives way (the newcomer itself when it is the only one), so that idle
// connections cannot hold the host and one that has shown its request is never dropped for a
// stranger. The line for the log, at most once a minute.
std::string WebServer::makeRoom(Connection& newcomer) {
  if (static_cast<int>(open.size()) - ending <= host.getOptions().maxConnections) return "";
  Connection* oldest = &newcomer;
  for (Connection* conn : open)
    if (!conn->begun && !conn->ended && conn->accepted < oldest->accepted) oldest = conn;
  oldest->logged = true;  // counted in the limit's line
  cut(*oldest);
  return noteLimit(oldest != &newcomer, newcomer.accepted);
}

// Under the mutex: the connection is shut down, and its thread sees its end and closes it.
void WebServer::cut(Connection& conn) {
  conn.ended = true;
  ++ending;
  shutdown(conn.fd, SHUT_RDWR);
}

// Under the mutex: the line for a sender refused its request, at most once a minute a sender.
std::string WebServer::noteRefusedSender(const std::string& sender, Clock::time_point now) {
  if (refusedSenders.size() >= kRefusedSendersKept) refusedSenders.clear();
  auto [entry, added] = refusedSenders.try_emplace(sender);
  Refusals& r = entry->second;
  ++r.since;
  if (!added && now - r.logged < kRefusalLogEvery) return "";
  const std::string line =
      Kiv::format("Requests from %s refused: %d open from that sender (%d refused since the last line).",
                  sender.c_str(), host.getOptions().perAddress, r.since);
  r.logged = now;
  r.since = 0;
  return line;
}

// Under the mutex: the line for the connection limit, at most once a minute, with what it did since.
std::string WebServer::noteLimit(bool madeRoom, Clock::time_point now) {
  const bool first = madeRoomSince == 0 && limitLine.since == 0 && limitLine.logged == Clock::time_point();
  ++(madeRoom ? madeRoomSince : limitLine.since);
  if (!first && now - limitLine.logged < kRefusalLogEvery) return "";
  const std::string line = Kiv::format(
      "Connections at their limit of %d: %d without their headers closed to make room, %d newcomers refused "
      "(since the last line).",
      host.getOptions().maxConnections, madeRoomSince, limitLine.since);
  limitLine.logged = now;
  limitLine.since = 0;
  madeRoomSince = 0;
  return line;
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
  // The library's own limit leaves room for the connections that made room, until they close.
  const unsigned limit = static_cast<unsigned>(o.maxConnections + roomBeyondLimit(o.threads));
  daemon = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0,
                            nullptr, nullptr, &WebServerCalls::handle, this, MHD_OPTION_LISTEN_SOCKET,
                            listenFd, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(o.threads),
                            MHD_OPTION_CONNECTION_LIMIT, limit, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                            CONNECTION_MEMORY, MHD_OPTION_NOTIFY_CONNECTION, &WebServerCalls::notify, this,
                            MHD_OPTION_NOTIFY_COMPLETED, &WebServerCalls::completed, this,
                            MHD_OPTION_URI_LOG_CALLBACK, &WebServerCalls::uriLog, this, MHD_OPTION_END);
  if (daemon == nullptr) return false;
  stopping = false;
  answererStopping = false;
  running = true;
  sweeper = std::thread([this] { sweepUntilStopped(); });
  answerer = std::thread([this] { answerUntilStopped(); });
  return true;
}

void WebServer::sweepUntilStopped() {
  std::unique_lock<std::mutex> lock(mutex);
  while (!stopping) {
    wake.wait(lock, [this] { return stopping || !open.empty(); });
    if (wake.wait_for(lock, kSweepEvery, [this] { return stopping; })) break;
    const std::vector<std::string> lines = sweep(Clock::now());
    lock.unlock();
    for (const std::string& line : lines) host.log(line);
    lock.lock();
  }
}

// Under the mutex: a connection past its time is shut down, whatever it is doing (silent, trickling,
// or slow to take its answer), and so is a body that has fallen below its pace; the connection's
// thread then sees its end and closes it. The lines for the log come back.
std::vector<std::string> WebServer::sweep(Clock::time_point now) {
  const WebHost::Options& o = host.getOptions();
  std::vector<std::string> lines;
  for (Connection* conn : open) {
    if (conn->ended || conn->answering) continue;
    std::string line;
    if (!conn->begun && now > conn->accepted + durationOf(std::min(o.headerSeconds, o.requestSeconds))) {
      line = Kiv::format("Connection from %s cut off: no whole request head within %g s.", conn->peer.c_str(),
                         std::min(o.headerSeconds, o.requestSeconds));
    } else if (now > conn->accepted + durationOf(o.requestSeconds)) {
      line = Kiv::format("%s %s from %s: %d (cut off: longer than %g s)", shown(conn->method).c_str(),
                         shown(conn->path).c_str(), conn->sender.c_str(), REQUEST_TIMEOUT, o.requestSeconds);
    } else if (conn->reading && o.minBodyRate > 0 &&
               now > conn->bodyStarted + durationOf(o.bodyGraceSeconds)) {
      const double elapsed = std::chrono::duration<double>(now - conn->bodyStarted).count();
      if (static_cast<double>(conn->held) >= static_cast<double>(o.minBodyRate) * elapsed) continue;
      line = Kiv::format("%s %s from %s: %d (cut off: slower than %llu bytes a second)",
                         shown(conn->method).c_str(), shown(conn->path).c_str(), conn->sender.c_str(),
                         REQUEST_TIMEOUT, static_cast<unsigned long long>(o.minBodyRate));
    } else {
      continue;
    }
    cut(*conn);
    if (conn->logged) continue;
    conn->logged = true;
    lines.push_back(line);
  }
  return lines;
}

void WebServer::stop() {
  if (sweeper.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    sweeper.join();
  }
  // Every form handed over is answered and its connection resumed before the library stops; one
  // read whole after this is answered on its own thread.
  if (answerer.joinable()) {
    {
      std::lock_guard<std::mutex> lock(jobsMutex);
      answererStopping = true;
    }
    jobsReady.notify_all();
    answerer.join();
  }
  if (daemon != nullptr) {
    MHD_stop_daemon(daemon);  // closes the listening socket too
    daemon = nullptr;
    listenFd = -1;
  }
  running = false;
}
