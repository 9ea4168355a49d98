// A hostile sender's attacks on the web host program, on loopback, each against a program started
// afresh with the options given after "--" (behind a proxy: --trust-proxy 127.0.0.1, the proxy
// being 127.0.0.1 here). One line per attack:
// - 1,000 uploads of ten new entries each: the database's files;
// - 64 requests at once through the proxy, each from a sender of its own: how many are answered;
// - 544 connections that send nothing, 16 from each of 34 addresses, then 10 honest connection
//   tests one after the other: how long each waits, and whether the log says the limit was reached;
// - one-byte malformed crash reports through the proxy from 100,005 IPv6 sites (/48s), then an
//   honest crash report from an IPv4 sender and one from a new IPv6 site: what they are answered;
// - five crash reports from two addresses whose Content-Lengths add up to the bound of bodies
//   being read, sent a byte a second, then an honest connection test, score upload and crash
//   report: what they are answered, and whether the slow ones are still open 8 s on.
//   vq4_web_attacks --server PATH [-- OPTIONS FOR THE SERVER]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/webload/HostProcess.h"
#include "bench/webload/NewTable.h"
#include "support/RawHttp.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kBoundary[] = "---------------------------7d33992b80330";
const std::string kFormType = std::string("Content-Type: multipart/form-data; boundary=") + kBoundary;
// What the host holds of bodies being read at once, and a crash report's largest body.
constexpr size_t kHeldBodies = 100u << 20;

std::string netTestBody() {
  return formBody({{"gameName", "", "VQ4Yorn"}, {"gameVersion", "", "3.20"}}, kBoundary);
}

std::string crashBody() {
  return formBody({{"crashLog", "crash.VQ4Yorn.log", "Application: VQ4Yorn version 3.20\r\nFatal.\r\n"}},
                  kBoundary);
}

std::string head(const std::string& path, const std::vector<std::string>& headers) {
  std::string h = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const std::string& line : headers) h += line + "\r\n";
  return h + "\r\n";
}

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void wal(const std::string& program, const std::vector<std::string>& given) {
  std::vector<std::string> options = given;
  options.insert(options.end(), {"--scores-per-hour", "1000000000"});
  HostProcess host(program, options);
  int taken = 0;
  for (int n = 0; n < 1000; ++n)
    taken += postForm(host.port(), "/vq4/highscoreupload.php", {{"HSTfile", "VQ4Yorn.hst", newTable(1, n)}})
                         .status == 200
                 ? 1
                 : 0;
  std::printf(
      "| 1,000 uploads of ten new entries (%d taken) | webhost.db %.0f KiB, webhost.db-wal %.0f KiB |\n",
      taken, host.kib("webhost.db"), host.kib("webhost.db-wal"));
}

void proxy64(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  const std::string body = netTestBody();
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 64; ++i) {
    held.push_back(std::make_unique<RawConnection>(host.port(), "127.0.0.1"));
    held.back()->send(head("/vq4/nettest.php", {kFormType, "Content-Length: " + std::to_string(body.size()),
                                                "X-Forwarded-For: 198.51.100." + std::to_string(i)}));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (auto& c : held) c->send(body);
  int answered = 0, unanswered = 0;
  for (auto& c : held) {
    const HttpReply r = c->reply(10);
    if (r.status == 200) ++answered;
    if (r.status == 0) ++unanswered;
  }
  std::printf(
      "| 64 requests at once through the proxy, each from a sender of its own | %d answered 200, %d "
      "closed unanswered |\n",
      answered, unanswered);
}

void idle34(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 544; ++i)
    idle.push_back(std::make_unique<RawConnection>(host.port(), "127.0.1." + std::to_string(1 + i % 34)));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<double> waits;
  int answered = 0;
  for (int i = 0; i < 10; ++i) {
    const auto start = Clock::now();
    const HttpReply r =
        httpRequest(host.port(), "POST", "/vq4/nettest.php", {kFormType}, netTestBody(), "127.0.0.2");
    waits.push_back(since(start));
    if (r.status == 200) ++answered;
  }
  std::sort(waits.begin(), waits.end());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the log reaches its file
  const bool logged = host.read("webhost.log").find("Connections at their limit") != std::string::npos;
  std::printf(
      "| 544 idle connections from 34 addresses, then 10 honest requests | %d answered, waits %.2f s "
      "(median) to %.2f s; the limit %s |\n",
      answered, waits[waits.size() / 2], waits.back(), logged ? "logged" : "not logged");
}

// An IPv6 site of its own (a /48) for each number: 2001:xxxx:yyyy::1.
std::string site(int i) {
  char text[64];
  std::snprintf(text, sizeof text, "2001:%x:%x::1", 0x1000 + i / 65536, i % 65536);
  return text;
}

void crashFlood(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  constexpr int kSites = 100005;
  constexpr int kThreads = 16;
  std::atomic<int> next{0}, posts{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = next++; i < kSites; i = next++) {
        httpRequest(host.port(), "POST", "/vq4/crashreport.php", {kFormType, "X-Forwarded-For: " + site(i)},
                    "x");
        ++posts;
      }
    });
  for (std::thread& t : threads) t.join();
  const double seconds = since(start);
  const int direct =
      httpRequest(host.port(), "POST", "/vq4/crashreport.php", {kFormType}, crashBody(), "127.0.0.2").status;
  const int newSite = httpRequest(host.port(), "POST", "/vq4/crashreport.php",
                                  {kFormType, "X-Forwarded-For: 2001:db8:ffff::1"}, crashBody())
                          .status;
  std::printf(
      "| %d one-byte malformed crash reports from %d IPv6 sites in %.0f s, then honest ones | from "
      "an IPv4 sender: %d, from a new IPv6 site: %d |\n",
      posts.load(), kSites, seconds, direct, newSite);
}

void slowCrash(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 5; ++i) {
    slow.push_back(std::make_unique<RawConnection>(host.port(), i < 3 ? "127.0.2.1" : "127.0.2.2"));
    slow.back()->send(
        head("/vq4/crashreport.php", {kFormType, "Content-Length: " + std::to_string(kHeldBodies / 5)}) +
        "\r\n--");
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    for (int s = 0; s < 12 && !done; ++s) {
      for (auto& c : slow) c->send("x");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto start = Clock::now();
  const int test =
      httpRequest(host.port(), "POST", "/vq4/nettest.php", {kFormType}, netTestBody(), "127.0.2.3").status;
  const int scores = postForm(host.port(), "/vq4/highscoreupload.php",
                              {{"HSTfile", "VQ4Yorn.hst", newTable(2, 0)}}, "127.0.2.3")
                         .status;
  const int report =
      httpRequest(host.port(), "POST", "/vq4/crashreport.php", {kFormType}, crashBody(), "127.0.2.3").status;
  const double took = since(start);
  std::this_thread::sleep_for(std::chrono::seconds(7));
  int open = 0;
  for (auto& c : slow) open += c->closedWithin(0) ? 0 : 1;
  done = true;
  trickle.join();
  std::printf(
      "| 5 crash reports from 2 addresses declaring the bound of bodies, a byte a second, then honest "
      "posts | connection test %d, score upload %d, crash report %d (%.2f s); %d slow ones open 8 s on |\n",
      test, scores, report, took, open);
}

}  // namespace

int main(int argc, char** argv) {
  std::string server;
  std::vector<std::string> options;
  if (!readCommandLine(argc, argv, "vq4_web_attacks", &server, &options)) return 2;
  // Hundreds of connections at once, on both ends.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  {
    HostProcess probe(server, options);
    if (probe.port() == 0) {
      std::fprintf(stderr, "vq4_web_attacks: the server did not start: %s\n", probe.read("stderr").c_str());
      return 1;
    }
  }
  std::printf("%s, %u cores\n| attack | what honest senders met, what the host kept |\n|---|---|\n",
              server.c_str(), std::thread::hardware_concurrency());
  std::fflush(stdout);
  using Attack = void (*)(const std::string&, const std::vector<std::string>&);
  for (Attack attack : {wal, proxy64, idle34, crashFlood, slowCrash}) {
    attack(server, options);
    std::fflush(stdout);
  }
  return 0;
}
