// The web host program: reads its options, then either serves on its TCP port until it is asked to
// end (SIGINT, SIGTERM) or does the one maintenance task it was given and ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "platform/Sys.h"
#include "tools/common/ServiceLog.h"
#include "tools/webhost/WebHost.h"
#include "tools/webhost/WebServer.h"

namespace {

std::string timeText(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  char text[32] = "?";
  if (gmtime_r(&t, &tm) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

int listCrashes(WebHost& host) {
  const std::vector<CrashStore::Report> reports = host.getCrashes().list();
  for (const CrashStore::Report& r : reports) {
    std::printf("%lld  %s\n", static_cast<long long>(r.number), timeText(r.received).c_str());
    for (const CrashStore::StoredFile& f : r.files)
      std::printf("    %-16s %10lld bytes  %s\n", f.field.c_str(), static_cast<long long>(f.bytes),
                  f.path.c_str());
  }
  std::printf("%zu crash reports.\n", reports.size());
  return 0;
}

int removeCrash(WebHost& host, int64_t number) {
  const bool removed = host.getCrashes().remove(number);
  std::printf(removed ? "Removed crash report %lld.\n" : "There is no crash report %lld.\n",
              static_cast<long long>(number));
  return removed ? 0 : 1;
}

int serve(WebHost& host, const WebHost::Options& options, ServiceLog& log) {
  WebServer server(host);
  const int port = server.bind(options.bindAddress, options.port);
  if (port < 0) {
    KIV_LOG("Cannot listen on %s:%d.", options.bindAddress.c_str(), options.port);
    std::fprintf(stderr, "webhost: cannot listen on %s:%d\n", options.bindAddress.c_str(), options.port);
    return 1;
  }
  const std::string where = options.bindAddress + ":" + std::to_string(port);
  plat::sys::listenForCloseRequests("VQ4Yorn web host " + where);
  if (!server.start()) {
    KIV_LOG("Cannot serve on %s.", where.c_str());
    std::fprintf(stderr, "webhost: cannot serve on %s\n", where.c_str());
    plat::sys::stopListeningForCloseRequests();
    return 1;
  }
  KIV_LOG("Listening on %s (the connection test names %s).", where.c_str(), options.masterServer.c_str());
  std::fprintf(stderr, "webhost: listening on http://%s\n", where.c_str());
  while (!plat::sys::takeCloseRequest() && server.isRunning()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log.flushIfDue();
  }
  plat::sys::stopListeningForCloseRequests();
  server.stop();
  KIV_LOG("Stopped.");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  WebHost::Options options;
  std::string error;
  bool help = false;
  if (!WebHost::parseOptions(args, &options, &error, &help)) {
    std::fprintf(stderr, "webhost: %s\n\n%s", error.c_str(), WebHost::usage());
    return 2;
  }
  if (help) {
    std::fputs(WebHost::usage(), stdout);
    return 0;
  }

  int result = 0;
  try {
    if (options.listCrashes || options.removeCrash > 0) {
      // Beside a running host: no log of its own, which would replace the host's.
      WebHost host(options, ".");
      result = options.listCrashes ? listCrashes(host) : removeCrash(host, options.removeCrash);
      return result;
    }
    ServiceLog log("webhost.log");
    try {
      WebHost host(options, ".");
      result = serve(host, options, log);
    } catch (const Database::Error& e) {
      KIV_LOG("Database error: %s", e.what());
      std::fprintf(stderr, "webhost: %s\n", e.what());
      result = 1;
    }
  } catch (const Database::Error& e) {
    std::fprintf(stderr, "webhost: %s\n", e.what());
    result = 1;
  }
  return result;
}
