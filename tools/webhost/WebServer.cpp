#include "tools/webhost/WebServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Kiv.h"
#include "engine/net/HTTPfile.h"
#include "engine/net/NetHost.h"
#include "tools/webhost/HeaderText.h"
#include "tools/webhost/HttpStatus.h"
#include "tools/webhost/IpText.h"
#include "tools/webhost/MultipartReader.h"
#include "tools/webhost/WebForm.h"
#include "tools/webhost/WebHost.h"

namespace {

using namespace http_status;
using Clock = std::chrono::steady_clock;

constexpr size_t kLoggedPath = 120;
// How often the sweeper looks for connections past their time while any are open.
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// A sender refused its requests, and each bound of connections, get a line in the log at most this
// often.
constexpr auto kRefusalLogEvery = std::chrono::seconds(60);
constexpr size_t kRefusedSendersKept = 10000;

// The pages are the host's own: no script, no outside resource, only their inline styles.
const char kPagePolicy[] = "default-src 'none'; style-src 'unsafe-inline'";

// What the log shows of a text from outside: printable and short.
std::string shown(const std::string& text) {
  std::string p = NetHost::printable(text.substr(0, kLoggedPath));
  return text.size() > kLoggedPath ? p + "..." : p;
}

// What a request cut off in the middle of its body is told, where its socket still takes it: the
// library has written nothing of its own then but the interim 100.
std::string cutOffReply(int status) {
  const char* body = status == REQUEST_TIMEOUT ? "The request was too slow. Please try again.\r\n"
                                               : "The server is busy. Please try again later.\r\n";
  return Kiv::format(
      "HTTP/1.1 %d %s\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "X-Content-Type-Options: nosniff\r\nContent-Length: %zu\r\n\r\n%s",
      status, status == REQUEST_TIMEOUT ? "Request Timeout" : "Service Unavailable", std::strlen(body), body);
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
  *address = ip_text::of(header_text::trimmed(list.substr(comma == std::string::npos ? 0 : comma + 1)));
  return !address->empty();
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

// Whether a newcomer's whole head has come with it (as the system hands a connection over once its
// first bytes are in, an honest request's usually has): it is read and answered at once, and never
// waits for anything of the host's.
bool headIsIn(int fd) {
  char head[WebServer::HEAD_LOOKED_AT];
  const ssize_t got = recv(fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
  const std::string_view come(head, got > 0 ? static_cast<size_t>(got) : 0);
  return come.find("\r\n\r\n") != std::string_view::npos || come.find("\n\n") != std::string_view::npos;
}

// How many a bounded set of names counts, as the log says it.
std::string counted(const std::unordered_set<std::string>& names) {
  return std::to_string(names.size()) + (names.size() >= kRefusedSendersKept ? " or more" : "");
}

}  // namespace

struct WebServer::Connection {
  Clock::time_point accepted;
  std::string peer;     // the socket's address
  std::string peerKey;  // what the bound of its peer's connections without headers counts it under
  std::vector<std::string> networks;  // its peer's groups, widest first, for the room at the limit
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
  bool spent = false;      // admitted with a unit of its sender's quota that no answer has settled
  bool headIn = false;     // its whole head came with it
  bool isWaiting = false;  // among its peer's connections without their headers, at `waitingAt`
  std::list<Connection*>::iterator waitingAt;
  PeerGroups<Connection*>::Handle groupsAt;
  Clock::time_point deadline;  // of the request, once its head is in
  Clock::time_point bodyStarted;
  size_t held = 0;  // body bytes counted against the bound of all
  // Body bytes held by times, oldest first: a sample at most each tenth of the pace's window, and
  // the last one before the window.
  std::deque<std::pair<Clock::time_point, size_t>> pace;
  // The body's bytes when a sweep last found its sender's side closed with nothing left unread.
  std::optional<size_t> closedAtHeld;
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
      const MHD_ConnectionInfo* address = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      conn->peer = ip_text::of(address != nullptr ? address->client_addr : nullptr);
      conn->peerKey = AddressQuota::keyOf(conn->peer, WebServer::PEER_IPV6_BITS);
      // The proxy's one address is many senders: a group of its own, the last to give way.
      conn->networks = conn->peer == server->trustedProxy ? std::vector<std::string>{conn->peer}
                                                          : peerGroupsOf(conn->peer);
      const MHD_ConnectionInfo* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      conn->fd = fd != nullptr ? fd->connect_fd : -1;
      conn->sender = conn->peer;
      conn->headIn = headIsIn(conn->fd);
      *socketContext = conn;
      std::lock_guard<std::mutex> lock(server->mutex);
      conn->accepted = Clock::now();  // in the order of its peer's list
      if (server->open.empty()) server->wake.notify_one();
      server->open.insert(conn);
      if (conn->headIn) {
        server->makeRoom(*conn);
      } else if (!server->pastPeerBound(*conn)) {
        server->makeRoom(*conn);
        if (!conn->ended) server->startWaiting(*conn);
      }
      return;
    }
    auto* conn = static_cast<Connection*>(*socketContext);
    if (conn == nullptr) return;
    std::string line;
    bool refund = false;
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
      refund = server->release(*conn);
      server->stopWaiting(*conn);
      if (conn->ended) --server->ending;
      server->open.erase(conn);
    }
    if (!line.empty()) server->host.log(line);
    if (refund) server->host.refund(conn->path, conn->sender, static_cast<int64_t>(std::time(nullptr)));
    delete conn;
    *socketContext = nullptr;
  }

  // The request is over (answered, or its connection gone): it no longer counts for its sender or
  // against the bound of bodies, while the connection may still take its time to close.
  static void completed(void* cls, MHD_Connection* c, void**, MHD_RequestTerminationCode) {
    auto* server = static_cast<WebServer*>(cls);
    Connection* conn = of(c);
    if (conn == nullptr) return;
    bool refund = false;
    {
      std::lock_guard<std::mutex> lock(server->mutex);
      refund = server->release(*conn);
    }
    if (refund) server->host.refund(conn->path, conn->sender, static_cast<int64_t>(std::time(nullptr)));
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
    if (!reply.location.empty()) MHD_add_response_header(response, "Location", reply.location.c_str());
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
      server.stopWaiting(conn);
      conn.deadline = conn.accepted + durationOf(options.requestSeconds);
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
    conn.spent = true;
    conn.reading = true;
    conn.bodyStarted = Clock::now();
    conn.pace.emplace_back(conn.bodyStarted, 0);
    // A large body at the floor of pace needs longer than a request's time.
    if (options.minBodyRate > 0)
      conn.deadline = std::max(conn.deadline,
                               conn.bodyStarted + durationOf(options.bodyGraceSeconds +
                                                             static_cast<double>(length) /
                                                                 static_cast<double>(options.minBodyRate)));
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
      const Clock::time_point now = Clock::now();
      int status = 0;
      if (now > conn.deadline) {
        status = REQUEST_TIMEOUT;
        line = Kiv::format("%s %s from %s: %d (cut off: longer than %.0f s)", shown(conn.method).c_str(),
                           shown(conn.path).c_str(), conn.sender.c_str(), REQUEST_TIMEOUT,
                           std::chrono::duration<double>(conn.deadline - conn.accepted).count());
      } else if (server.heldBodies + size > WebServer::HELD_BODIES) {
        status = UNAVAILABLE;
        line = Kiv::format("%s %s from %s: %d (cut off: the bodies being read fill their bound)",
                           shown(conn.method).c_str(), shown(conn.path).c_str(), conn.sender.c_str(),
                           UNAVAILABLE);
      } else {
        server.heldBodies += size;
        conn.held += size;
        if (now - conn.pace.back().first >= durationOf(options.bodyWindowSeconds / 10))
          conn.pace.emplace_back(now, conn.held);
      }
      if (status != 0) {
        conn.logged = true;
        server.cutOff(conn, status);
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
      conn->spent = false;  // the answer settles it
      // The answer has a request's time of its own to be taken, however long the body took.
      conn->deadline =
          std::max(conn->deadline, Clock::now() + durationOf(server.host.getOptions().requestSeconds));
    }
    // The connection test needs no database.
    if (conn->path != HTTPfile::PATH_NETTEST && server.answerLater(*conn, c)) return MHD_YES;
    return queue(server, *conn, c,
                 server.host.answerForm(conn->path, *conn->form, conn->sender,
                                        static_cast<int64_t>(std::time(nullptr))));
  }
};

WebServer::WebServer(WebHost& webHost)
    : host(webHost), trustedProxy(ip_text::of(webHost.getOptions().trustProxy)), groups(trustedProxy) {}

WebServer::~WebServer() {
  stop();
  if (daemon == nullptr && listenFd >= 0) close(listenFd);
}

int WebServer::openConnections() const {
  std::lock_guard<std::mutex> lock(mutex);
  return static_cast<int>(open.size());
}

// Under the mutex: what the request counted for; true when its sender is owed what admitting it
// took of its quota.
bool WebServer::release(Connection& conn) {
  heldBodies -= conn.held;
  conn.held = 0;
  conn.reading = false;
  conn.pace.clear();
  if (conn.counted && --perSender[conn.senderKey] <= 0) perSender.erase(conn.senderKey);
  if (conn.large && --largeBodies[conn.senderKey] <= 0) largeBodies.erase(conn.senderKey);
  conn.counted = conn.large = false;
  return std::exchange(conn.spent, false);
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

// The jobs in their order, until stopped with none left: no connection stays suspended. Those that
// wait together are answered together, so that the score page is made once for all of them.
void WebServer::answerUntilStopped() {
  std::unique_lock<std::mutex> lock(jobsMutex);
  while (true) {
    jobsReady.wait(lock, [this] { return answererStopping || !jobs.empty(); });
    if (jobs.empty()) return;
    std::deque<Job> batch;
    batch.swap(jobs);
    lock.unlock();
    std::vector<WebHost::Form> forms;
    const auto now = static_cast<int64_t>(std::time(nullptr));
    for (const Job& job : batch)
      forms.push_back({job.conn->path, job.conn->form.get(), job.conn->sender, now});
    std::vector<WebHost::Reply> replies = host.answerForms(forms);
    for (size_t i = 0; i < batch.size(); ++i) {
      batch[i].conn->answer = std::move(replies[i]);
      MHD_resume_connection(batch[i].c);
    }
    lock.lock();
  }
}

size_t WebServer::heldBodyBytes() const {
  std::lock_guard<std::mutex> lock(mutex);
  return heldBodies;
}

// Under the mutex, for a newcomer: one peer holds a few connections that have waited for their
// headers at most (but the trusted proxy, which names its senders only in its headers); past them
// the newcomer is closed at once, and true.
bool WebServer::pastPeerBound(Connection& newcomer) {
  if (newcomer.peer == trustedProxy) return false;
  const auto peer = waiting.find(newcomer.peerKey);
  if (peer == waiting.end()) return false;
  int idle = 0;  // oldest first: the count stops at the first young one
  for (auto c = peer->second.begin(); c != peer->second.end() && idle < WAITING_PER_PEER; ++c, ++idle)
    if (newcomer.accepted - (*c)->accepted < IDLE_AFTER) break;
  if (idle < WAITING_PER_PEER) return false;
  newcomer.logged = true;  // counted in the bound's line
  cut(newcomer);
  waitingTally.note(newcomer, &Tally::closed, newcomer.accepted);
  return true;
}

// Under the mutex, for a newcomer past the connection limit. One that brings its whole head takes
// no one's place: it is served at once, in the room that the library keeps past the limit (and is
// never among those without their headers, which give way). For another, the network that holds the
// most connections without their headers gives its oldest (PeerGroups), so that one peer's or one
// network's flood takes only its own and one that has shown its request is never dropped for a
// stranger; when none holds more than the newcomer's would, the newcomer is refused, never an older
// connection cut for it.
void WebServer::makeRoom(Connection& newcomer) {
  if (static_cast<int>(open.size()) - ending <= host.getOptions().maxConnections) return;
  if (newcomer.headIn) {
    limitTally.note(newcomer, &Tally::beyond, newcomer.accepted);
    return;
  }
  if (const std::optional<Connection*> giving = groups.giving(newcomer.networks)) {
    (*giving)->logged = true;  // counted in the limit's line
    limitTally.note(**giving, &Tally::closed, newcomer.accepted);
    cut(**giving);
    return;
  }
  newcomer.logged = true;
  limitTally.note(newcomer, &Tally::refused, newcomer.accepted);
  cut(newcomer);
}

// Under the mutex: a newcomer among its peer's connections without their headers.
void WebServer::startWaiting(Connection& conn) {
  std::list<Connection*>& peer = waiting[conn.peerKey];
  conn.waitingAt = peer.insert(peer.end(), &conn);
  conn.groupsAt = groups.add(conn.networks, &conn);
  conn.isWaiting = true;
}

// Under the mutex: the connection has its headers, or is cut off or gone.
void WebServer::stopWaiting(Connection& conn) {
  if (!conn.isWaiting) return;
  conn.isWaiting = false;
  auto peer = waiting.find(conn.peerKey);
  peer->second.erase(conn.waitingAt);
  if (peer->second.empty()) waiting.erase(peer);
  groups.remove(conn.groupsAt);
}

// The peers that gave way, or were refused: what was served past the limit names none.
void WebServer::Tally::note(const Connection& who, int Tally::*count, Clock::time_point now) {
  if (!since) since = now;
  ++(this->*count);
  if (count == &Tally::beyond) return;
  if (addresses.size() < kRefusedSendersKept) addresses.insert(who.peer);
  if (networks.size() < kRefusedSendersKept) networks.insert(who.networks.front());
}

// Under the mutex: the connection is shut down, and its thread sees its end and closes it.
void WebServer::cut(Connection& conn) {
  if (conn.ended) return;
  conn.ended = true;
  ++ending;
  stopWaiting(conn);
  shutdown(conn.fd, SHUT_RDWR);
}

// Under the mutex: cut off, and a request in the middle of its body told so first, where its socket
// takes the status now (the library writes nothing of its own then).
void WebServer::cutOff(Connection& conn, int status) {
  if (conn.reading) {
    const std::string reply = cutOffReply(status);
    [[maybe_unused]] const ssize_t sent =
        send(conn.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  cut(conn);
}

// Under the mutex: whether the sender closed its side in the middle of the body, which can then never
// end (the library may not see that end until it reads again): found so on two sweeps, with nothing
// unread and nothing read between them, so that a body read whole just before is never taken for it.
bool WebServer::senderClosed(Connection& conn) {
  pollfd p{conn.fd, POLLRDHUP, 0};
  int unread = 0;
  const bool closed = poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP)) != 0 &&
                      ioctl(conn.fd, FIONREAD, &unread) == 0 && unread == 0;
  if (closed && conn.closedAtHeld == conn.held) return true;
  conn.closedAtHeld = closed ? std::optional<size_t>(conn.held) : std::nullopt;
  return false;
}

// Under the mutex, for a body a whole window old at least: whether its bytes over the pace's window
// that ends now fall below the floor. A younger body is not judged: a stall early in an upload (a
// retransmission's backoff) counts only against the window that follows it.
bool WebServer::belowFloor(Connection& conn, Clock::time_point now) {
  const WebHost::Options& o = host.getOptions();
  const Clock::time_point windowStart = now - durationOf(o.bodyWindowSeconds);
  while (conn.pace.size() > 1 && conn.pace[1].first <= windowStart) conn.pace.pop_front();
  const auto& [since, heldThen] = conn.pace.front();
  const double seconds = std::chrono::duration<double>(now - since).count();
  return static_cast<double>(conn.held - heldThen) < static_cast<double>(o.minBodyRate) * seconds;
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

// Under the mutex: the line of each bound of connections whose minute has passed since it first
// acted (every one that acted, when `all`), with what it did in that time.
std::vector<std::string> WebServer::boundLines(Clock::time_point now, bool all) {
  std::vector<std::string> lines;
  auto due = [&](const Tally& t) { return t.since && (all || now - *t.since >= kRefusalLogEvery); };
  auto seconds = [&](const Tally& t) { return std::chrono::duration<double>(now - *t.since).count(); };
  if (due(limitTally)) {
    const Tally& t = limitTally;
    lines.push_back(Kiv::format(
        "Connections at their limit of %d over %.1f s: %d without their headers closed to make room and %d "
        "newcomers without theirs refused, from %s addresses in %s networks; %d newcomers with their "
        "request taken past the limit.",
        host.getOptions().maxConnections, seconds(t), t.closed, t.refused, counted(t.addresses).c_str(),
        counted(t.networks).c_str(), t.beyond));
    limitTally = Tally();
  }
  if (due(waitingTally)) {
    const Tally& t = waitingTally;
    lines.push_back(Kiv::format(
        "Connections waiting for their headers past %d from one address over %.1f s: %d newcomers closed, "
        "from %s addresses.",
        WAITING_PER_PEER, seconds(t), t.closed, counted(t.addresses).c_str()));
    waitingTally = Tally();
  }
  return lines;
}

std::optional<WebServer::Clock::time_point> WebServer::nextBoundLine() const {
  std::optional<Clock::time_point> next;
  for (const Tally* t : {&limitTally, &waitingTally})
    if (t->since && (!next || *t->since + kRefusalLogEvery < *next)) next = *t->since + kRefusalLogEvery;
  return next;
}

int WebServer::bind(const std::string& address, int port) {
  sockaddr_in a4{};
  sockaddr_in6 a6{};
  a4.sin_family = AF_INET;
  a4.sin_port = htons(static_cast<uint16_t>(port));
  a6.sin6_family = AF_INET6;
  a6.sin6_port = a4.sin_port;
  const bool v4 = inet_pton(AF_INET, address.c_str(), &a4.sin_addr) == 1;
  if (!v4 && inet_pton(AF_INET6, address.c_str(), &a6.sin6_addr) != 1) return -1;
  auto* a = v4 ? reinterpret_cast<sockaddr*>(&a4) : reinterpret_cast<sockaddr*>(&a6);
  socklen_t length = v4 ? sizeof a4 : sizeof a6;
  const int fd = socket(a->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1, off = 0;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // :: is every address of both families, whatever the system's default.
  if (!v4) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  // The system hands a connection over once its first bytes come, or as it is once its head's time
  // has passed: one that only connects waits there, at the cost of a few hundred bytes of the
  // kernel's, and takes no place here.
  const WebHost::Options& o = host.getOptions();
  const int deferSeconds = static_cast<int>(std::ceil(std::min(o.headerSeconds, o.requestSeconds)));
  setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
  // Room for as many as it serves to wait their turn, as far as the system allows.
  const int backlog = std::max(SOMAXCONN, o.maxConnections);
  if (::bind(fd, a, length) != 0 || listen(fd, backlog) != 0 || getsockname(fd, a, &length) != 0) {
    close(fd);
    return -1;
  }
  if (listenFd >= 0) close(listenFd);
  listenFd = fd;
  return ntohs(v4 ? a4.sin_port : a6.sin6_port);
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
    // With nothing open, only a line of the bounds may fall due.
    const auto awake = [this] { return stopping || !open.empty(); };
    if (const std::optional<Clock::time_point> due = nextBoundLine())
      wake.wait_until(lock, *due, awake);
    else
      wake.wait(lock, awake);
    if (wake.wait_for(lock, kSweepEvery, [this] { return stopping; })) break;
    const Clock::time_point now = Clock::now();
    std::vector<std::string> lines = sweep(now);
    for (std::string& line : boundLines(now, false)) lines.push_back(std::move(line));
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
    if (!conn->begun) {
      if (now <= conn->accepted + durationOf(std::min(o.headerSeconds, o.requestSeconds))) continue;
      line = Kiv::format("Connection from %s cut off: no whole request head within %g s.", conn->peer.c_str(),
                         std::min(o.headerSeconds, o.requestSeconds));
    } else if (now > conn->deadline) {
      line = Kiv::format("%s %s from %s: %d (cut off: longer than %.0f s)", shown(conn->method).c_str(),
                         shown(conn->path).c_str(), conn->sender.c_str(), REQUEST_TIMEOUT,
                         std::chrono::duration<double>(conn->deadline - conn->accepted).count());
    } else if (conn->reading && senderClosed(*conn)) {
      cut(*conn);  // its line comes as it closes
      continue;
    } else if (conn->reading && o.minBodyRate > 0 &&
               now > conn->bodyStarted + durationOf(std::max(o.bodyGraceSeconds, o.bodyWindowSeconds)) &&
               belowFloor(*conn, now)) {
      line =
          Kiv::format("%s %s from %s: %d (cut off: slower than %llu bytes a second over %g s)",
                      shown(conn->method).c_str(), shown(conn->path).c_str(), conn->sender.c_str(),
                      REQUEST_TIMEOUT, static_cast<unsigned long long>(o.minBodyRate), o.bodyWindowSeconds);
    } else {
      continue;
    }
    cutOff(*conn, REQUEST_TIMEOUT);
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
  // What the bounds did since their last lines.
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex);
    lines = boundLines(Clock::now(), true);
  }
  for (const std::string& line : lines) host.log(line);
}
