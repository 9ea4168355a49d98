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
//   report: what they are answered, and whether the slow ones are still open 8 s on;
// - one address opening connections as fast as it can, sending nothing and keeping its newest 600,
//   while honest clients connect and send their request 0.05 s to 1 s later: how many are answered;
// - 64 addresses each keeping 8 such connections, turning them over: the same for honest clients
//   that send after 0.5 s;
// - idle connections from many addresses, each in a /24 of its own (1 or 4 from each of 520, 1,024
//   and 4,096; sending nothing, or one byte each), each opened again the moment the host closes it,
//   while honest clients connect and send their request 0.05 s, 0.2 s or 1 s later: how many are
//   answered, and the host's memory;
// - crash reports of 4 MB and 8 MB at 50 KB a second with a stall of 6 s, and one that stalls for
//   good: what each is answered, and when; and 1 MB ones that stall 6 s or 7 s one second in, or
//   there for good;
// - 150 honest 2 KB crash reports in a store of 128 MiB, then 6 senders' reports of three 8 MiB
//   files, and 200 honest ones in the default store, then 44 such senders: how many honest ones stay;
// - 200 crash reports from as many IPv6 /48s through the proxy, then a new /48's: what it is answered;
// - four crash reports from one /48 that declare 2,000 bytes, send 100 and close, then an honest one:
//   what it is answered;
// - 300 score uploads, each followed by a read of the page while 16 readers load it: how many first
//   reads show the entry just answered.
//   vq4_web_attacks --server PATH [-- OPTIONS FOR THE SERVER]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/webload/HostProcess.h"
#include "bench/webload/NewTable.h"
#include "engine/core/Kiv.h"
#include "support/IdleFlood.h"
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

std::string crashBody(size_t traffic) {
  return formBody({{"crashLog", "crash.VQ4Yorn.log", "Application: VQ4Yorn version 3.20\r\nFatal.\r\n"},
                   {"crashNetTraffic", "crash.VQ4Yorn.net", std::string(traffic, 'n')}},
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
  // Either bound says so: the connections in all, or those of one address without their headers.
  const std::string log = host.read("webhost.log");
  const char* logged = log.find("Connections at their limit") != std::string::npos ? "the limit logged"
                       : log.find("Connections waiting for their headers past") != std::string::npos
                           ? "the bound of an address logged"
                           : "nothing logged";
  std::printf(
      "| 544 idle connections from 34 addresses, then 10 honest requests | %d answered, waits %.2f s "
      "(median) to %.2f s; %s |\n",
      answered, waits[waits.size() / 2], waits.back(), logged);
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

// Honest clients, four at a time from addresses of their own, that each connect, wait the delay,
// then ask for the page, one delay after the other for `seconds` in all: answered of asked, a delay.
std::vector<std::pair<int, int>> honestAfter(int port, const std::vector<double>& delays, double seconds) {
  std::vector<std::pair<int, int>> counts(delays.size());
  std::atomic<bool> done{false};
  std::vector<std::thread> clients;
  std::mutex countsMutex;
  for (int c = 0; c < 4; ++c)
    clients.emplace_back([&, c] {
      for (size_t d = 0; !done; d = (d + 1) % delays.size()) {
        RawConnection conn(port, "127.0.3." + std::to_string(1 + c));
        std::this_thread::sleep_for(std::chrono::duration<double>(delays[d]));
        conn.send("GET /vq4/highscoretable.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const bool answered = conn.reply(10).status == 200;
        std::lock_guard<std::mutex> lock(countsMutex);
        counts[d].first += answered ? 1 : 0;
        ++counts[d].second;
      }
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  done = true;
  for (std::thread& t : clients) t.join();
  return counts;
}

void churn(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  const std::vector<double> delays = {0.05, 0.2, 0.5, 1.0};
  std::vector<std::pair<int, int>> counts;
  int opened = 0;
  const auto start = Clock::now();
  {
    ConnectionChurn flood(host.port(), "127.0.4.1", 0, 600);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    counts = honestAfter(host.port(), delays, 8);
    opened = flood.opened();
  }
  const double seconds = since(start);
  std::string met;
  for (size_t d = 0; d < delays.size(); ++d)
    met += Kiv::format("%s%d of %d after %g s", d == 0 ? "" : ", ", counts[d].first, counts[d].second,
                       delays[d]);
  std::printf(
      "| one address opening %.0f idle connections a second, keeping its newest 600, beside honest "
      "requests sent late | %s answered |\n",
      opened / seconds, met.c_str());
}

void churnMany(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  std::vector<std::pair<int, int>> counts;
  {
    std::vector<std::unique_ptr<ConnectionChurn>> flood;
    for (int i = 0; i < 64; ++i)
      flood.push_back(std::make_unique<ConnectionChurn>(host.port(), "127.0.5." + std::to_string(1 + i), 0, 8,
                                                        std::chrono::milliseconds(2)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    counts = honestAfter(host.port(), {0.5}, 8);
  }
  std::printf(
      "| 64 addresses each keeping 8 idle connections, one new each 2 ms, beside honest requests sent "
      "after 0.5 s | %d of %d answered |\n",
      counts[0].first, counts[0].second);
}

// Idle connections from many addresses, each in a /24 of its own, beside honest clients that send
// late: what they met, at each delay.
void manyAddresses(const std::string& program, const std::vector<std::string>& given, int addresses,
                   int perAddress, const std::string& first, const std::vector<std::string>& more = {}) {
  std::vector<std::string> options = given;
  options.insert(options.end(), more.begin(), more.end());
  HostProcess host(program, options);
  const std::vector<double> delays = {0.05, 0.2, 1.0};
  std::vector<std::pair<int, int>> counts;
  double opened = 0, memory = 0;
  {
    IdleFlood flood(host.port(), addresses, perAddress, first);
    const auto start = Clock::now();
    while (flood.opened() < addresses * perAddress && since(start) < 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = flood.opened();
    const auto from = Clock::now();
    counts = honestAfter(host.port(), delays, 10);
    opened = static_cast<double>(flood.opened() - before) / since(from);
    memory = host.residentMiB();
  }
  std::string met;
  for (size_t d = 0; d < delays.size(); ++d)
    met += Kiv::format("%s%d of %d after %g s", d == 0 ? "" : ", ", counts[d].first, counts[d].second,
                       delays[d]);
  std::string extra;
  for (const std::string& o : more) extra += " " + o;
  std::printf(
      "| %d idle connection%s from each of %d addresses (each its own /24), %s, opened again as closed%s "
      "(%.0f a second), beside honest requests sent late | %s answered; the host %.0f MiB |\n",
      perAddress, perAddress == 1 ? "" : "s", addresses,
      first.empty() ? "sending nothing" : Kiv::format("sending %zu byte each", first.size()).c_str(),
      extra.empty() ? "" : (", host with" + extra).c_str(), opened, met.c_str(), memory);
}

void manyAddressFloods(const std::string& program, const std::vector<std::string>& options) {
  for (int perAddress : {1, 4})
    for (int addresses : {520, 1024, 4096}) {
      manyAddresses(program, options, addresses, perAddress, "");
      std::fflush(stdout);
    }
  // Past the deferred accept: each sends the first byte of a request line.
  manyAddresses(program, options, 4096, 4, "G");
  std::fflush(stdout);
  // The ceiling of before, where room must be made.
  manyAddresses(program, options, 1024, 1, "G", {"--max-connections", "512"});
}

// A crash report sent at 50 KB a second (5 KB each tenth of a second), stalling for `stall` seconds
// once `stallAt` bytes are in (for good when negative); its status and when it came.
std::pair<int, double> reportAt50KBps(int port, const std::string& from, size_t traffic, double stall,
                                      size_t stallAt = 1000000) {
  const std::string body = crashBody(traffic);
  RawConnection c(port, from);
  const auto start = Clock::now();
  c.send(head("/vq4/crashreport.php", {kFormType, "Content-Length: " + std::to_string(body.size())}));
  for (size_t at = 0; at < body.size(); at += 5000) {
    if (at == stallAt) {
      if (stall < 0) break;
      std::this_thread::sleep_for(std::chrono::duration<double>(stall));
    }
    if (!c.send(body.substr(at, 5000))) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const HttpReply r = c.reply(600);
  return {r.status, since(start)};
}

void slowLarge(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  std::pair<int, double> four, eight, stalled;
  std::thread a([&] { four = reportAt50KBps(host.port(), "127.0.6.1", 4000000, 6); });
  std::thread b([&] { eight = reportAt50KBps(host.port(), "127.0.6.2", 8000000, 6); });
  std::thread c([&] { stalled = reportAt50KBps(host.port(), "127.0.6.3", 4000000, -1); });
  a.join();
  b.join();
  c.join();
  std::printf(
      "| crash reports at 50 KB/s with a 6 s stall 1 MB in, and one that stalls there for good | 4 MB: "
      "%d at %.0f s, 8 MB: %d at %.0f s, the stalled one: %d at %.0f s |\n",
      four.first, four.second, eight.first, eight.second, stalled.first, stalled.second);
}

void earlyStall(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  std::pair<int, double> six, seven, stalled;
  std::thread a([&] { six = reportAt50KBps(host.port(), "127.0.6.4", 1000000, 6, 50000); });
  std::thread b([&] { seven = reportAt50KBps(host.port(), "127.0.6.5", 1000000, 7, 50000); });
  std::thread c([&] { stalled = reportAt50KBps(host.port(), "127.0.6.6", 1000000, -1, 50000); });
  a.join();
  b.join();
  c.join();
  std::printf(
      "| 1 MB crash reports at 50 KB/s that stall 6 s and 7 s one second in, and one that stalls there for "
      "good | 6 s: %d at %.1f s, 7 s: %d at %.1f s, the stalled one: %d at %.1f s |\n",
      six.first, six.second, seven.first, seven.second, stalled.first, stalled.second);
}

// `honest` 2 KB crash reports from as many IPv6 /48s, then `large` senders' reports of three files of
// the game's largest: how many honest ones the store keeps, and what the large ones were answered.
void largeReports(const std::string& program, const std::vector<std::string>& given, int honest, int large,
                  const std::vector<std::string>& more) {
  std::vector<std::string> options = given;
  options.insert(options.end(), more.begin(), more.end());
  HostProcess host(program, options);
  int taken = 0;
  for (int i = 0; i < honest; ++i)
    taken += httpRequest(host.port(), "POST", "/vq4/crashreport.php",
                         {kFormType, "X-Forwarded-For: " + site(i)}, crashBody())
                         .status == 200
                 ? 1
                 : 0;
  constexpr size_t kFile = 8u << 20;  // the game's bound of a file
  std::string log = "Application: VQ4Yorn version 3.20\r\n";
  log.resize(kFile, 'l');
  const std::string body = formBody({{"crashLog", "crash.VQ4Yorn.log", log},
                                     {"crashScreenshot", "crash.VQ4Yorn.jpg", std::string(kFile, 's')},
                                     {"crashNetTraffic", "crash.VQ4Yorn.net", std::string(kFile, 'n')}},
                                    kBoundary);
  std::map<int, int> statuses;
  for (int i = 0; i < large; ++i)
    ++statuses[httpRequest(host.port(), "POST", "/vq4/crashreport.php",
                           {kFormType, "X-Forwarded-For: 203.0.113." + std::to_string(1 + i)}, body)
                   .status];
  // The honest reports are the first numbers; the listing's line of each report kept names its number
  // and the time it came.
  int kept = 0;
  std::istringstream listing(host.task({"--list-crashes"}));
  for (std::string line; std::getline(listing, line);)
    if (line.find(" UTC") != std::string::npos && std::atoi(line.c_str()) >= 1 &&
        std::atoi(line.c_str()) <= honest)
      ++kept;
  std::string answered;
  for (const auto& [status, count] : statuses)
    answered += Kiv::format("%s%d %d", answered.empty() ? "" : ", ", count, status);
  std::string extra;
  for (const std::string& o : more) extra += " " + o;
  std::printf(
      "| %d honest 2 KB crash reports from as many /48s (%d taken), then %d senders' reports of three 8 MiB "
      "files%s | %d of the honest ones kept; the large ones: %s |\n",
      honest, taken, large, extra.empty() ? "" : (", host with" + extra).c_str(), kept, answered.c_str());
}

void largeReportFloods(const std::string& program, const std::vector<std::string>& options) {
  largeReports(program, options, 150, 6, {"--max-crash-bytes", "128M"});
  std::fflush(stdout);
  largeReports(program, options, 200, 44, {});
}

void storeFull(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  int taken = 0;
  for (int i = 0; i < 200; ++i)
    taken += httpRequest(host.port(), "POST", "/vq4/crashreport.php",
                         {kFormType, "X-Forwarded-For: " + site(i)}, crashBody())
                         .status == 200
                 ? 1
                 : 0;
  const int newSite = httpRequest(host.port(), "POST", "/vq4/crashreport.php",
                                  {kFormType, "X-Forwarded-For: 2001:db8:ffff::1"}, crashBody())
                          .status;
  const int again = httpRequest(host.port(), "POST", "/vq4/crashreport.php",
                                {kFormType, "X-Forwarded-For: " + site(7)}, crashBody())
                        .status;
  std::printf(
      "| 200 crash reports from as many IPv6 /48s (%d taken), then a new /48's, then one more from the "
      "eighth | the new one: %d, the eighth's second: %d |\n",
      taken, newSite, again);
}

void aborted(const std::string& program, const std::vector<std::string>& options) {
  HostProcess host(program, options);
  const std::string sender = "X-Forwarded-For: 2001:db8:aaaa::1";
  // Each waits for the host to take its head (its 100), as a game's does, before its 100 bytes.
  for (int i = 0; i < 4; ++i) {
    RawConnection c(host.port());
    c.send(head("/vq4/crashreport.php", {kFormType, "Content-Length: 2000", "Expect: 100-continue", sender}));
    for (int wait = 0;
         wait < 500 && c.received().find("\r\n\r\n") == std::string::npos && !c.closedWithin(0.01); ++wait) {
    }
    c.send(std::string(100, 'x'));
  }
  // Each time the host may take to see them end; a 429 costs nothing, so it is asked again.
  int status = 0;
  const auto start = Clock::now();
  while ((status = httpRequest(host.port(), "POST", "/vq4/crashreport.php", {kFormType, sender}, crashBody())
                       .status) == 429 &&
         since(start) < 15)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::printf(
      "| 4 crash reports from one /48 declaring 2,000 bytes, sending 100 and closing, then an honest "
      "one | %d (%.1f s on) |\n",
      status, since(start));
}

void readYourWrites(const std::string& program, const std::vector<std::string>& options) {
  std::vector<std::string> given = options;
  given.insert(given.end(), {"--scores-per-hour", "1000000000"});
  HostProcess host(program, given);
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 16; ++i)
    readers.emplace_back([&] {
      while (!done) httpRequest(host.port(), "GET", "/vq4/highscoretable.php");
    });
  int seen = 0, uploads = 0;
  for (int n = 0; n < 300; ++n) {
    SavedSettings s(nullptr, 0);
    const std::string name = "rw" + std::to_string(n);
    setHighScore(s, 0, name, 2000000 + n, 10, 1, static_cast<uint32_t>(1600000000 + n));
    const auto image = s.toBytes();
    if (postForm(host.port(), "/vq4/highscoreupload.php",
                 {{"HSTfile", "VQ4Yorn.hst", std::string(image.begin(), image.end())}}, "127.0.7.1")
            .status != 200)
      continue;
    ++uploads;
    const HttpReply page = httpRequest(host.port(), "GET", "/vq4/highscoretable.php", {}, "", "127.0.7.1");
    if (page.body.find("<td>" + name + "</td>") != std::string::npos) ++seen;
  }
  done = true;
  for (std::thread& t : readers) t.join();
  std::printf(
      "| 300 score uploads, each followed by a read of the page beside 16 readers | %d of %d first "
      "reads show the entry |\n",
      seen, uploads);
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
  const std::pair<const char*, Attack> attacks[] = {{"wal", wal},
                                                    {"proxy64", proxy64},
                                                    {"idle34", idle34},
                                                    {"crashFlood", crashFlood},
                                                    {"slowCrash", slowCrash},
                                                    {"churn", churn},
                                                    {"churnMany", churnMany},
                                                    {"manyAddresses", manyAddressFloods},
                                                    {"slowLarge", slowLarge},
                                                    {"earlyStall", earlyStall},
                                                    {"storeFull", storeFull},
                                                    {"largeReports", largeReportFloods},
                                                    {"aborted", aborted},
                                                    {"readYourWrites", readYourWrites}};
  // WEB_ATTACKS names the attacks to play, separated by blanks; all when unset.
  const char* chosen = std::getenv("WEB_ATTACKS");
  const std::string only = chosen != nullptr ? " " + std::string(chosen) + " " : "";
  for (const auto& [name, attack] : attacks) {
    if (!only.empty() && only.find(" " + std::string(name) + " ") == std::string::npos) continue;
    attack(server, options);
    std::fflush(stdout);
  }
  return 0;
}
