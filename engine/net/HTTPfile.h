// One HTTP request in the background: a multipart form POST of the fields given, or a GET without
// them, on a worker thread of its own that the constructor starts. The owner polls getStatus once
// per frame and reads the reply or the error text once it has reported the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/KivBase.h"

class HTTPfile : public KivBase {
 public:
  enum Status { STATUS_IDLE = 0, STATUS_RUNNING = 1, STATUS_FAILED = 2, STATUS_SUCCEEDED = 3 };
  // The form's boundary, unless some field holds it: then the first of BOUNDARY followed by a
  // counter ("-1", "-2"...) that none holds.
  static constexpr const char* BOUNDARY = "---------------------------7d33992b80330";
  static constexpr int MAX_REPLY = 65536;  // bytes of a reply that are read; the rest is dropped
  static constexpr int MAX_ERROR_TEXT = 1024;

  static constexpr const char* PATH_NETTEST = "/vq4/nettest.php";
  static constexpr const char* PATH_HIGHSCORE_UPLOAD = "/vq4/highscoreupload.php";
  static constexpr const char* PATH_CRASH_REPORT = "/vq4/crashreport.php";

  // host: a base URL ("https://name[:port]"); without a scheme it is reached over HTTPS.
  // fields: a plain KivBase whose children are HttpFormFields (POST; their data is copied at
  // once), or null (GET). The time-outs come from the setting "timeout" of section "HTTPfile".
  HTTPfile(const std::string& host, const std::string& path, KivBase* fields);
  // A request still running is cancelled and its worker awaited (about a second); owners that must
  // not wait abandon the request instead.
  ~HTTPfile() override;

  // 0 idle, 1 running, 2 failed, 3 succeeded; 2 and 3 are reported once, then read as 0.
  int getStatus();

  // Only after getStatus has reported 2 or 3.
  const std::string& getErrorText() const { return errorText; }
  const std::string& getResponseText() const { return responseText; }  // the lines joined
  const std::vector<std::string>& getResponseLines() const { return responseLines; }
  const std::string& getHost() const { return host; }
  const std::string& getPath() const { return path; }
  const uint8_t* getBody() const { return body.get(); }
  int32_t getBodyLength() const { return bodyLength; }

  // The web host of the game's requests: the setting "webHost" of section "HTTPfile".
  static std::string getWebHost();
  // A page on the web host as the browser must be given it: with the scheme that the requests
  // use when the setting names none.
  static std::string getWebPage(const std::string& path);
  // The owner gives the request up: deleted at once when it has ended, otherwise kept until it
  // ends. Never deleted under its thread.
  static void abandon(HTTPfile* request);
  // Shutdown: cancels every abandoned request, waits for its worker and deletes it.
  static void joinAbandoned();
  static int getAbandonedCount();

 private:
  void run();  // the worker thread
  void buildBody(KivBase* fields);
  bool hasEnded() const { return status.load(std::memory_order_acquire) != STATUS_RUNNING; }

  // Written by the worker until it publishes its result through `status`.
  std::string errorText;
  std::string responseText;
  std::vector<std::string> responseLines;

  // Fixed before the worker starts.
  std::string host;
  std::string path;
  std::string boundary = BOUNDARY;
  std::unique_ptr<uint8_t[]> body;
  int32_t bodyLength = 0;
  double timeout = 30.0;

  // The worker's last write, with release order.
  std::atomic<int> status{STATUS_IDLE};
  std::atomic<bool> cancelled{false};
  std::thread worker;
};
