#include "engine/net/HTTPfile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>

#include "engine/core/Config.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/net/HttpFormField.h"
#include "platform/Http.h"

namespace {

const char* const kSection = "HTTPfile";
// A name that no one else can own until the game's host is set: HTTPS, certificates checked.
const char* const kDefaultWebHost = "https://www.vq4yorn.example";
constexpr double kDefaultTimeout = 30.0;
constexpr double kMinTimeout = 1.0;
constexpr double kMaxTimeout = 600.0;

// Requests whose owners went away while they ran; only the main thread touches the list.
std::list<std::unique_ptr<HTTPfile>>& abandonedRequests() {
  static std::list<std::unique_ptr<HTTPfile>> list;
  return list;
}

// The part header names a file by its base name alone: the sender's folders are nobody's business.
std::string baseFileName(const std::string& fileName) {
  size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

bool holds(const HttpFormField& field, const std::string& text) {
  if (field.name.find(text) != std::string::npos || field.fileName.find(text) != std::string::npos)
    return true;
  const auto* begin = static_cast<const char*>(field.data);
  if (begin == nullptr || field.dataLength <= 0) return false;
  const char* end = begin + field.dataLength;
  return std::search(begin, end, std::boyer_moore_horspool_searcher(text.begin(), text.end())) != end;
}

std::string requestUrl(std::string host, const std::string& path) {
  if (host.find("://") == std::string::npos) host = "https://" + host;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + path;
}

// Lines as a line reader returns them: without their line break, a last line without one kept.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

}  // namespace

HTTPfile::HTTPfile(const std::string& host, const std::string& path, KivBase* fields)
    : host(host), path(path) {
  timeout = Config::readReal(kSection, "timeout", kDefaultTimeout);
  if (!(timeout >= kMinTimeout && timeout <= kMaxTimeout)) {
    timeout = kDefaultTimeout;
    Config::writeReal(kSection, "timeout", timeout);
  }
  if (fields != nullptr) buildBody(fields);
  // Running before the thread exists, so that the owner never sees an idle request that has not begun.
  status.store(STATUS_RUNNING, std::memory_order_relaxed);
  worker = std::thread([this] { run(); });
}

HTTPfile::~HTTPfile() {
  cancelled.store(true, std::memory_order_relaxed);
  if (worker.joinable()) worker.join();
}

void HTTPfile::buildBody(KivBase* fields) {
  for (KivBase* child = fields->firstChild(); child != nullptr; child = child->nextSibling()) {
    auto* field = dynamic_cast<HttpFormField*>(child);
    KIV_ASSERT_AS(field != nullptr, "field!=NULL");
    KIV_ASSERT_AS(field->dataLength >= 0 && (field->dataLength == 0 || field->data != nullptr),
                  "field->dataLength>=0");
  }
  // A boundary inside a file (a picture, a recording) would cut its part short at the server.
  for (int n = 1;; ++n) {
    bool held = false;
    for (KivBase* child = fields->firstChild(); child != nullptr && !held; child = child->nextSibling())
      held = holds(*static_cast<HttpFormField*>(child), boundary);
    if (!held) break;
    boundary = std::string(BOUNDARY) + "-" + std::to_string(n);
  }
  const std::string delimiter = "\r\n--" + boundary + "\r\n";
  const std::string closing = "\r\n--" + boundary + "--\r\n";
  int64_t headerBufferSize = 0;
  for (KivBase* child = fields->firstChild(); child != nullptr; child = child->nextSibling()) {
    auto* field = static_cast<HttpFormField*>(child);
    field->partHeader = delimiter + "Content-Disposition: form-data; name=\"" + field->name + "\"";
    if (!field->fileName.empty())
      field->partHeader +=
          "; filename=\"" + baseFileName(field->fileName) + "\"\r\nContent-Type: application/octet-stream";
    field->partHeader += "\r\n\r\n";
    headerBufferSize += static_cast<int64_t>(field->partHeader.size()) + field->dataLength;
  }
  headerBufferSize += static_cast<int64_t>(closing.size());
  KIV_ASSERT_AS(headerBufferSize <= INT32_MAX, "headerBufferSize<=INT_MAX");

  body = std::make_unique<uint8_t[]>(static_cast<size_t>(headerBufferSize));
  int64_t used = 0;
  auto put = [&](const void* data, size_t n) {
    if (used + static_cast<int64_t>(n) > headerBufferSize) return;  // caught by the check below
    if (n > 0) std::memcpy(body.get() + used, data, n);
    used += static_cast<int64_t>(n);
  };
  for (KivBase* child = fields->firstChild(); child != nullptr; child = child->nextSibling()) {
    auto* field = static_cast<HttpFormField*>(child);
    put(field->partHeader.data(), field->partHeader.size());
    put(field->data, static_cast<size_t>(field->dataLength));
  }
  put(closing.data(), closing.size());
  KIV_ASSERT_AS(used == headerBufferSize, "used==headerBufferSize");
  bodyLength = static_cast<int32_t>(headerBufferSize);
}

int HTTPfile::getStatus() {
  int s = status.load(std::memory_order_acquire);
  // The worker has written its last; the result is reported once.
  if (s == STATUS_FAILED || s == STATUS_SUCCEEDED) status.store(STATUS_IDLE, std::memory_order_relaxed);
  return s;
}

void HTTPfile::run() {
  plat::http::Request request;
  request.url = requestUrl(host, path);
  request.timeoutSeconds = timeout;
  request.maxReplyBytes = MAX_REPLY;
  request.cancel = &cancelled;
  if (body) {
    request.post = true;
    request.body = body.get();
    request.bodySize = static_cast<size_t>(bodyLength);
    request.headers = {"Accept: */*", "Content-Type: multipart/form-data; boundary=" + boundary,
                       "Pragma: no-cache",
                       // The body goes at once, as it always did; no interim answer is awaited.
                       "Expect:"};
  }
  plat::http::Reply reply = plat::http::perform(request);

  int result = STATUS_FAILED;
  if (!reply.completed) {
    errorText = reply.error.substr(0, MAX_ERROR_TEXT);
  } else {
    responseLines = splitLines(reply.body);
    for (const std::string& line : responseLines) responseText += line;
    if (reply.statusCode >= 200 && reply.statusCode <= 299)
      result = STATUS_SUCCEEDED;
    else
      errorText = Kiv::format("Failed with status code: %d", reply.statusCode);
  }
  status.store(result, std::memory_order_release);
}

std::string HTTPfile::getWebHost() {
  return Config::readText(kSection, "webHost", kDefaultWebHost);
}

std::string HTTPfile::getWebPage(const std::string& path) {
  return requestUrl(getWebHost(), path);
}

void HTTPfile::abandon(HTTPfile* request) {
  auto& list = abandonedRequests();
  list.remove_if([](const std::unique_ptr<HTTPfile>& r) { return r->hasEnded(); });
  if (request == nullptr) return;
  if (request->hasEnded())
    delete request;
  else
    list.emplace_back(request);
}

void HTTPfile::joinAbandoned() {
  // All at once, so that the waits overlap.
  for (auto& request : abandonedRequests()) request->cancelled.store(true, std::memory_order_relaxed);
  abandonedRequests().clear();
}

int HTTPfile::getAbandonedCount() {
  return static_cast<int>(abandonedRequests().size());
}
