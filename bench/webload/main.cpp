// The web host program under load on loopback: the score page (the seeded table's 100 rows) alone
// from 16 connections at a time, then the same while 8 more upload tables of new entries; requests
// a second, the 99th percentile of the page's latency and the cores the host used for each, the
// host's resident memory once 100,000 requests have been answered, and its database's files at the
// end. Figures are printed, never judged.
//   vq4_web_load --server PATH [-- OPTIONS FOR THE SERVER]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/webload/HostProcess.h"
#include "bench/webload/NewTable.h"
#include "support/RawHttp.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each asks, waits for the whole page and asks again: eight of them could not keep eight serving
// threads busy.
constexpr int kPageClients = 16;
constexpr int kUploaders = 8;
constexpr double kPhaseSeconds = 5;
constexpr int kRequestsBeforeMemory = 100000;
constexpr int kSeedUploads = 100;
// The rows the page shows by default.
constexpr int kPageRows = 100;

// The processor time the process has used, in seconds.
double cpuSeconds(pid_t pid) {
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  double ticks = 0;
  // utime and stime are the 14th and 15th fields; the state (the 3rd) comes first after the name.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Phase {
  std::vector<double> pageMs;
  long pages = 0, uploads = 0, failed = 0;
  double seconds = 0;
  double cores = 0;  // the host's processor time over the phase's
};

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

Phase run(pid_t host, int port, int uploaders, double seconds, long* total) {
  Phase phase;
  const double cpuBefore = cpuSeconds(host);
  std::atomic<bool> done{false};
  std::atomic<long> pages{0}, uploads{0}, failed{0};
  std::vector<std::vector<double>> latencies(kPageClients);
  std::vector<std::thread> threads;
  static std::atomic<int64_t> tableNumber{0};
  for (int c = 0; c < kPageClients; ++c)
    threads.emplace_back([&, c] {
      while (!done) {
        const auto start = Clock::now();
        const HttpReply r = httpRequest(port, "GET", "/vq4/highscoretable.php");
        latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        (r.status == 200 ? pages : failed) += 1;
      }
    });
  for (int u = 0; u < uploaders; ++u)
    threads.emplace_back([&, u] {
      const std::string from = "127.0.0." + std::to_string(10 + u);
      while (!done) {
        const HttpReply r = postForm(port, "/vq4/highscoreupload.php",
                                     {{"HSTfile", "VQ4Yorn.hst", newTable(u, tableNumber++)}}, from);
        (r.status == 200 ? uploads : failed) += 1;
      }
    });
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  done = true;
  for (std::thread& t : threads) t.join();
  phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  phase.cores = (cpuSeconds(host) - cpuBefore) / phase.seconds;
  for (const auto& l : latencies) phase.pageMs.insert(phase.pageMs.end(), l.begin(), l.end());
  phase.pages = pages;
  phase.uploads = uploads;
  phase.failed = failed;
  *total += pages + uploads + failed;
  return phase;
}

}  // namespace

int main(int argc, char** argv) {
  std::string server;
  std::vector<std::string> extra;
  if (!readCommandLine(argc, argv, "vq4_web_load", &server, &extra)) return 2;
  HostProcess host(server, extra);
  const int port = host.port();
  const pid_t pid = host.pid();
  if (port == 0) {
    std::fprintf(stderr, "vq4_web_load: the server did not start: %s\n", host.read("stderr").c_str());
    return 1;
  }
  std::printf("%s on port %d, %u cores\n", server.c_str(), port, std::thread::hardware_concurrency());
  long total = 0;
  // A table to show: a hundred uploads of ten entries each, every one of them new. A benchmark of
  // a page without its rows measures nothing.
  int seeded = 0;
  for (int n = 0; n < kSeedUploads; ++n) {
    const HttpReply r = postForm(port, "/vq4/highscoreupload.php",
                                 {{"HSTfile", "VQ4Yorn.hst", newTable(99, 1000000 + n)}}, "127.0.0.99");
    if (r.status == 200 && r.body.rfind("10 new ", 0) == 0) ++seeded;
  }
  total += kSeedUploads;
  const HttpReply page = httpRequest(port, "GET", "/vq4/highscoretable.php");
  const int rows = countOf(page.body, "<tr class=");
  std::printf("the page: %zu bytes, %d rows (%d of %d seeding uploads added their ten entries)\n",
              page.body.size(), rows, seeded, kSeedUploads);
  if (seeded != kSeedUploads || rows < kPageRows) {
    std::fprintf(stderr, "vq4_web_load: the seeding did not land (%d rows shown)\n", rows);
    return 1;
  }
  const Phase alone = run(pid, port, 0, kPhaseSeconds, &total);
  const Phase loaded = run(pid, port, kUploaders, kPhaseSeconds, &total);
  std::printf(
      "| load | page requests/s | page p99 | uploads/s | host's cores | failed "
      "|\n|---|---:|---:|---:|---:|---:|\n");
  for (const auto& [name, p] : {std::pair<const char*, const Phase&>{"the page alone", alone},
                                std::pair<const char*, const Phase&>{"with 8 uploading", loaded}})
    std::printf("| %s | %.0f | %.2f ms | %.0f | %.1f | %ld |\n", name,
                static_cast<double>(p.pages) / p.seconds, percentile(p.pageMs, 0.99),
                static_cast<double>(p.uploads) / p.seconds, p.cores, p.failed);
  while (total < kRequestsBeforeMemory) run(pid, port, 0, 1, &total);
  std::printf("resident memory after %ld requests: %.1f MiB\n", total, host.residentMiB());
  // What the uploads took of the disk, while the host runs (its end checkpoints the log).
  std::printf("after %ld uploads: webhost.db %.0f KiB, webhost.db-wal %.0f KiB\n",
              kSeedUploads + alone.uploads + loaded.uploads, host.kib("webhost.db"),
              host.kib("webhost.db-wal"));
  return 0;
}
