// The web host program: reads its options, then either serves on its TCP port until it is asked to
// end (SIGINT, SIGTERM) or does the one maintenance task it was given and ends.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "platform/Sys.h"
#include "tools/common/ServiceLog.h"
#include "tools/webhost/IpText.h"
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

int listCrashes(CrashStore& crashes) {
  const std::vector<CrashStore::Report> reports = crashes.list();
  for (const CrashStore::Report& r : reports) {
    std::printf("%lld  %s\n", static_cast<long long>(r.number), timeText(r.received).c_str());
    for (const CrashStore::StoredFile& f : r.files)
      std::printf("    %-16s %10lld bytes  %s\n", f.field.c_str(), static_cast<long long>(f.bytes),
                  f.path.c_str());
  }
  std::printf("%zu crash reports.\n", reports.size());
  return 0;
}

// A task of the maintainer's on the folder's database, beside a running host too: no log of its
// own, which would be the host's, and no database made where there is none.
int maintain(const WebHost::Options& options) {
  const std::string path = std::string("./") + WebHost::DATABASE_FILE;
  if (!std::filesystem::exists(path)) {
    std::fprintf(stderr, "webhost: there is no %s in this folder: it is not a web host's folder.\n",
                 WebHost::DATABASE_FILE);
    return 1;
  }
  Database database(path, Database::Open::EXISTING);
  CrashStore crashes(database, std::string("./") + WebHost::CRASH_FOLDER,
                     {options.maxCrashReports, options.maxCrashBytes});
  switch (options.task) {
    case WebHost::Task::LIST_CRASHES:
      return listCrashes(crashes);
    case WebHost::Task::REMOVE_CRASH: {
      const auto n = static_cast<long long>(options.removeCrash);
      const bool removed = crashes.remove(options.removeCrash);
      std::printf(removed ? "Removed crash report %lld.\n" : "There is no crash report %lld.\n", n);
      return removed ? 0 : 1;
    }
    case WebHost::Task::REMOVE_CRASHES_BEFORE:
      std::printf("Removed %lld crash reports received before %s.\n",
                  static_cast<long long>(crashes.removeBefore(options.removeBefore)),
                  timeText(options.removeBefore).c_str());
      return 0;
    case WebHost::Task::REMOVE_ALL_CRASHES:
      std::printf("Removed %lld crash reports.\n", static_cast<long long>(crashes.removeAll()));
      return 0;
    case WebHost::Task::SERVE:
      break;
  }
  return 2;
}

// Every connection holds a file, and so do those that made room for newcomers until they close;
// the database, the log, the listening socket and the serving threads need some more. The process
// takes all the files its hard limit allows, and serves as many connections as they hold, at most
// --max-connections. The files it may open, for the start line.
rlim_t fitConnectionsToOpenFiles(WebHost::Options& options) {
  const rlim_t ownFiles = 64 + static_cast<rlim_t>(WebServer::roomBeyondLimit(options.threads));
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  if (files.rlim_cur == RLIM_INFINITY) return files.rlim_cur;
  const rlim_t room = files.rlim_cur > ownFiles ? files.rlim_cur - ownFiles : 1;
  if (static_cast<rlim_t>(options.maxConnections) <= room) return files.rlim_cur;
  KIV_LOG("Connections at once: %d, not %d: the process may open %llu files.", static_cast<int>(room),
          options.maxConnections, static_cast<unsigned long long>(files.rlim_cur));
  options.maxConnections = static_cast<int>(room);
  return files.rlim_cur;
}

int serve(WebHost& host, const WebHost::Options& options, rlim_t files, ServiceLog& log) {
  WebServer server(host);
  const int port = server.bind(options.bindAddress, options.port);
  if (port < 0) {
    const std::string where = ip_text::withPort(options.bindAddress, options.port);
    KIV_LOG("Cannot listen on %s.", where.c_str());
    std::fprintf(stderr, "webhost: cannot listen on %s\n", where.c_str());
    return 1;
  }
  const std::string where = ip_text::withPort(options.bindAddress, port);
  plat::sys::listenForCloseRequests("VQ4Yorn web host " + where);
  if (!server.start()) {
    KIV_LOG("Cannot serve on %s.", where.c_str());
    std::fprintf(stderr, "webhost: cannot serve on %s\n", where.c_str());
    plat::sys::stopListeningForCloseRequests();
    return 1;
  }
  const std::string filesText = files == RLIM_INFINITY
                                    ? std::string("no bound")
                                    : std::to_string(static_cast<unsigned long long>(files));
  KIV_LOG("Listening on %s (the connection test names %s), %d connections at once (open files: %s).",
          where.c_str(), options.masterServer.c_str(), options.maxConnections, filesText.c_str());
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

  if (options.task != WebHost::Task::SERVE) {
    try {
      return maintain(options);
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "webhost: %s\n", e.what());
      return 1;
    }
  }

  ServiceLog log("webhost.log");
  const rlim_t files = fitConnectionsToOpenFiles(options);
  try {
    WebHost host(options, ".");
    return serve(host, options, files, log);
  } catch (const std::runtime_error& e) {  // the database's, or the crash folder's
    KIV_LOG("Cannot serve: %s", e.what());
    std::fprintf(stderr, "webhost: %s\n", e.what());
    return 1;
  }
}
