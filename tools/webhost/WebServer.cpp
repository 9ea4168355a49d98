#include "tools/webhost/WebServer.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/core/Kiv.h"
#include "engine/net/NetHost.h"
#include "tools/webhost/WebForm.h"
#include "tools/webhost/WebHost.h"

namespace {

constexpr int kBadRequest = 400, kRequestTimeout = 408, kTooLarge = 413, kNotAForm = 415;
// One request per connection, as the game makes them: what a malformed request leaves unread is
// never taken for the next one.
constexpr int kKeepAliveRequests = 1;
constexpr size_t kLoggedPath = 120;

using Clock = std::chrono::steady_clock;

// The pages are the host's own: no script, no outside resource, only their inline styles.
const char kPagePolicy[] = "default-src 'none'; style-src 'unsafe-inline'";

void put(httplib::Response& res, const WebHost::Reply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.contentType.c_str());
  res.set_header("X-Content-Type-Options", "nosniff");
}

WebHost::Reply refusal(int status, const std::string& text) {
  WebHost::Reply r;
  r.status = status;
  r.body = text;
  return r;
}

// What the log shows of a path from outside: printable and short.
std::string shown(const std::string& path) {
  std::string p = NetHost::printable(path.substr(0, kLoggedPath));
  return path.size() > kLoggedPath ? p + "..." : p;
}

}  // namespace

WebServer::WebServer(WebHost& webHost) : host(webHost), server(std::make_unique<httplib::Server>()) {
  server->new_task_queue = [] { return new httplib::ThreadPool(THREADS); };
  server->set_payload_max_length(WebHost::largestBody());
  server->set_read_timeout(STALL_SECONDS, 0);
  server->set_write_timeout(STALL_SECONDS, 0);
  server->set_keep_alive_max_count(kKeepAliveRequests);
  server->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    host.logRequest(Kiv::format("%s %s from %s: %d", shown(req.method).c_str(), shown(req.path).c_str(),
                                req.remote_addr.c_str(), res.status));
  });
  server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    put(res, refusal(500, "The server could not answer this."));
  });
  server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) put(res, refusal(res.status, res.status == 404 ? "Not found." : "Refused."));
  });
  addRoutes();
}

WebServer::~WebServer() {
  stop();
}

void WebServer::addRoutes() {
  // Each path takes its own method alone.
  server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    for (const WebHost::Route& r : WebHost::routes()) {
      if (req.path != r.path) continue;
      const bool allowed = r.form ? req.method == "POST" : req.method == "GET" || req.method == "HEAD";
      if (allowed) return httplib::Server::HandlerResponse::Unhandled;
      put(res, refusal(405, "Method not allowed."));
      res.set_header("Allow", r.form ? "POST" : "GET, HEAD");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  for (const WebHost::Route& route : WebHost::routes()) {
    const std::string path = route.path;
    if (!route.form) {
      server->Get(path, [this, path](const httplib::Request&, httplib::Response& res) {
        put(res, host.answerPage(path));
        res.set_header("Content-Security-Policy", kPagePolicy);
      });
      continue;
    }
    server->Post(path, [this, path](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
      const size_t bound = WebHost::maxBodyBytes(path);
      const auto deadline =
          Clock::now() + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(host.getOptions().requestSeconds));
      if (!req.is_multipart_form_data()) {
        reader([&](const char*, size_t) { return Clock::now() <= deadline; });
        put(res, refusal(kNotAForm, "Not a form post (multipart/form-data)."));
        return;
      }
      WebForm form(WebHost::formRules(path));
      const std::string tooLarge = Kiv::format("The body is larger than %zu bytes.", bound);
      if (req.has_header("Content-Length") && req.get_header_value<uint64_t>("Content-Length") > bound)
        form.refuse(kTooLarge, tooLarge);
      size_t total = 0;
      // A refused form reads on to the end of its body, which the client may still be sending and
      // which would otherwise cut the refusal off; only the time bound stops it.
      auto inTime = [&] {
        if (Clock::now() <= deadline) return true;
        form.refuse(kRequestTimeout, "The request took too long.");
        return false;
      };
      const bool read = reader(
          [&](const httplib::MultipartFormData& part) {
            form.beginPart(part.name, part.filename);
            return inTime();
          },
          [&](const char* data, size_t size) {
            total += size;
            if (total > bound)
              form.refuse(kTooLarge, tooLarge);
            else
              form.addData(data, size);
            return inTime();
          });
      if (!read && res.status == kTooLarge)  // past the library's own bound: the largest body of any path
        form.refuse(kTooLarge, tooLarge);
      if (!read) form.refuse(kBadRequest, "The form is malformed.");
      form.finish();
      put(res, host.answerForm(path, form, req.remote_addr, static_cast<int64_t>(std::time(nullptr))));
    });
  }
}

int WebServer::bind(const std::string& address, int port) {
  if (port == 0) return server->bind_to_any_port(address);
  return server->bind_to_port(address, port) ? port : -1;
}

bool WebServer::start() {
  thread = std::thread([this] {
    server->listen_after_bind();
    ended = true;
  });
  // A stop before the library runs would be lost, and its thread would serve on.
  while (!server->is_running() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !ended;
}

void WebServer::stop() {
  if (!thread.joinable()) return;
  server->stop();
  thread.join();
}

bool WebServer::isRunning() const {
  return server->is_running();
}
