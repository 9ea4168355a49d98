/*
 * Runs one HTTP request from start to finish on a fresh libcurl handle and turns the outcome into
 * a Reply. perform copies the Request's settings onto the handle, then blocks while libcurl hands
 * body bytes to onData and, when a cancel flag was given, calls onProgress. Either callback can
 * end the transfer through its return value, so perform afterwards tells a body cut at its bound
 * from a real failure. The handle and the header list belong to unique_ptrs, which free them on
 * the early returns too.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

namespace plat::http {

namespace {

struct Transfer {
  std::string* body;
  size_t limit;
  bool cut = false;
};

// Keeps what fits under the bound; past it, ends the transfer (the reply is complete as cut).
size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  size_t room = t->limit - std::min(t->limit, t->body->size());
  if (n <= room) {
    t->body->append(data, n);
    return n;
  }
  // With a limit of 100 and 90 bytes held, a chunk of 30 adds 10 and returns 0. A return below n
  // makes libcurl stop with CURLE_WRITE_ERROR, which perform accepts because `cut` is set. A body
  // of exactly the limit is not cut.
  t->body->append(data, room);
  t->cut = true;
  return 0;
}

// Called about once a second even while nothing moves.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel != nullptr && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

const char* redirectProtocolsFor(const std::string& url) {
  constexpr std::string_view kTls = "https://";
  bool tls = url.size() >= kTls.size() &&
             std::equal(kTls.begin(), kTls.end(), url.begin(),
                        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  return tls ? "https" : "http,https";
}

Reply perform(const Request& request) {
  static std::once_flag initOnce;
  static CURLcode initResult = CURLE_OK;
  // Threads may arrive here together, and one runs the set-up. Its result stays in the static, so
  // a failure is reported by each later call as well.
  std::call_once(initOnce, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });

  Reply reply;
  if (initResult != CURLE_OK) {
    reply.error = curl_easy_strerror(initResult);
    return reply;
  }
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) {
    reply.error = curl_easy_strerror(CURLE_FAILED_INIT);
    return reply;
  }
  CURL* c = curl.get();

  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& h : request.headers) {
    curl_slist* grown = curl_slist_append(headers.get(), h.c_str());
    // On failure libcurl leaves the old list alone and `headers` still frees it. On success the
    // grown list contains the old one, so ownership is released before the reset, which would
    // otherwise free nodes still in use.
    if (grown == nullptr) {
      reply.error = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
      return reply;
    }
    (void)headers.release();
    headers.reset(grown);
  }

  // NaN, infinity, zero and negative values become 30 seconds.
  double timeout =
      std::isfinite(request.timeoutSeconds) && request.timeoutSeconds > 0 ? request.timeoutSeconds : 30.0;
  long timeoutMs = static_cast<long>(std::min(timeout, 3600.0) * 1000.0);
  // libcurl counts stalls in whole seconds and takes 0 as no limit, hence rounding up: 2.5 gives
  // 2500 ms to connect and a stall limit of 3 s.
  long stallSeconds = std::max(1L, static_cast<long>(std::ceil(std::min(timeout, 3600.0))));
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Transfer transfer{&reply.body, request.maxReplyBytes};

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor(request.url));
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Worker threads: no signals for the resolver's time-outs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs * 10);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  if (request.cancel != nullptr) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
  }
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (request.post) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the body must live until perform returns.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodySize));
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }

  CURLcode result = curl_easy_perform(c);
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  reply.statusCode = static_cast<int>(code);
  reply.cut = transfer.cut;
  if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && transfer.cut)) {
    reply.completed = true;
  } else {
    reply.error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
  }
  return reply;
}

}  // namespace plat::http
