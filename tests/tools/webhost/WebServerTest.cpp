// The web host's HTTP layer as a hostile party meets it: raw bytes on loopback connections, from
// one address or many, directly or through a proxy on 127.0.0.1, against a live server of its own
// with the database and the crash files in the test's folder. Each case is an attack that once held
// the host (or a valid upload that it once refused) and what must hold now.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HTTPfile.h"
#include "game/core/SavedSettings.h"
#include "support/HighScores.h"
#include "support/IdleFlood.h"
#include "support/Poll.h"
#include "support/RawHttp.h"
#include "support/TestEngine.h"
#include "tools/webhost/WebHost.h"
#include "tools/webhost/WebServer.h"

namespace {

const std::string kBoundary = HTTPfile::BOUNDARY;
const std::string kFormType = "Content-Type: multipart/form-data; boundary=" + kBoundary;
const char* const kMaster = "10.0.0.1:23005";

std::string netTestBody() {
  return formBody({{"gameName", "", "VQ4Yorn"}, {"gameVersion", "", "3.20"}}, kBoundary);
}

std::string scoreBody() {
  SavedSettings s(nullptr, 0);
  setHighScore(s, 0, "Ann", 250000, 121, 2, 1700000000);
  const auto image = s.toBytes();
  return formBody({{"HSTfile", "VQ4Yorn.hst", std::string(image.begin(), image.end())}}, kBoundary);
}

// A request's head: its line and headers up to the blank line.
std::string head(const std::string& method, const std::string& path,
                 const std::vector<std::string>& headers) {
  std::string h = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const std::string& line : headers) h += line + "\r\n";
  return h + "\r\n";
}

int64_t residentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

std::vector<FormPart> crashReport() {
  return {{"crashLog", "crash.VQ4Yorn.log", std::string(WebHost::GAME_LOG_START) + "3.20\r\n"}};
}

class Host {
 public:
  explicit Host(WebHost::Options options) {
    options.masterServer = kMaster;
    options.helpPage = engine.folder() + "/none.htm";
    host = std::make_unique<WebHost>(options, engine.folder());
    server = std::make_unique<WebServer>(*host);
    port = server->bind(options.bindAddress, 0);
    started = port > 0 && server->start();
  }
  ~Host() { server->stop(); }

  // An honest connection test from its own address: the master server's address comes back.
  bool answersHonestly(const std::string& from = "127.0.0.9") {
    const HttpReply r = httpRequest(port, "POST", HTTPfile::PATH_NETTEST, {kFormType}, netTestBody(), from);
    return r.status == 200 && r.body == kMaster;
  }

  // A small crash report as the game sends it; the status.
  int sendsACrashReport(const std::string& from = "127.0.0.1") {
    return postForm(port, HTTPfile::PATH_CRASH_REPORT, crashReport(), from).status;
  }

  // Whether the sender has exactly one crash report left of its hour: the first is taken, once the
  // host has settled whatever ended before (a refused one costs nothing, so it may be asked again),
  // and the next is refused.
  bool hasOneCrashReportLeft(const std::string& from) {
    return pollUntil([&] { return sendsACrashReport(from) == 200; }) && sendsACrashReport(from) == 429;
  }

  std::string log() const { return engine.readFile("VQ4Yorn.log"); }
  // The log once the server has stopped, with the lines of what its bounds did since their last.
  std::string logAfterStop() {
    server->stop();
    return log();
  }

  TestEngine engine;
  std::unique_ptr<WebHost> host;
  std::unique_ptr<WebServer> server;
  int port = 0;
  bool started = false;
};

// A connection that has sent the first byte of its request line and no more: one that the system
// hands over to the host, which then waits for its headers.
std::unique_ptr<RawConnection> idleConnection(int port, const std::string& from) {
  auto c = std::make_unique<RawConnection>(port, from);
  c->send("G");
  return c;
}

// A post whose head is in and whose body is not: it waits for the host's first answer, a 100
// (go on: the host has read the head) or a refusal, and stays open until the host cuts it off.
std::unique_ptr<RawConnection> heldPost(int port, const std::string& path, size_t length,
                                        const std::string& from = "127.0.0.1",
                                        const std::vector<std::string>& more = {}) {
  auto c = std::make_unique<RawConnection>(port, from);
  std::vector<std::string> headers = {kFormType, "Content-Length: " + std::to_string(length),
                                      "Expect: 100-continue"};
  headers.insert(headers.end(), more.begin(), more.end());
  c->send(head("POST", path, headers));
  pollUntil([&] { return c->received().find("\r\n\r\n") != std::string::npos || c->closedWithin(0.01); });
  return c;
}

// A body sent 100 bytes each 50 ms, 2 KB a second, for up to a minute: whether the host cut it off.
bool trickledUntilCut(RawConnection& c) {
  bool cut = false;
  for (int i = 0; i < 1200 && !cut; ++i) cut = !c.send(std::string(100, 'x')) || c.closedWithin(0.05);
  return cut;
}

// Connections that each send a byte of their request's header now and then, never ending it, on
// threads of their own until the object goes; `open` tells whether all are still connected.
class Tricklers {
 public:
  Tricklers(int port, int count, const std::string& from) {
    for (int i = 0; i < count; ++i) connections.push_back(std::make_unique<RawConnection>(port, from));
    for (auto& c : connections) c->send(head("POST", HTTPfile::PATH_CRASH_REPORT, {}).substr(0, 40));
    thread = std::thread([this] {
      while (!done) {
        for (auto& c : connections) alive = c->send("x") && alive;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~Tricklers() {
    done = true;
    thread.join();
  }
  bool open() const { return alive; }

 private:
  std::vector<std::unique_ptr<RawConnection>> connections;
  std::atomic<bool> done{false}, alive{true};
  std::thread thread;
};

// Honest clients from addresses of their own, all at once, each sending its connection test half a
// second after its connection (a lossy link, a request written in pieces, a proxy that connects
// early); how many were answered.
int answeredAfterHalfASecond(int port, const std::vector<std::string>& from) {
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (const std::string& address : from)
    clients.emplace_back([&, address] {
      RawConnection c(port, address);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const std::string body = netTestBody();
      c.send(head("POST", HTTPfile::PATH_NETTEST,
                  {kFormType, "Content-Length: " + std::to_string(body.size())}) +
             body);
      const HttpReply r = c.reply();
      if (r.status == 200 && r.body == kMaster) ++answered;
    });
  for (std::thread& t : clients) t.join();
  return answered;
}

// How a crash report is sent: 5 KB each tenth of a second (50 KB a second), pausing once `pauseAt`
// bytes of its body are in, for good when `stall`, and after the pause all at once when `burst` (a
// link that has recovered from a retransmission's backoff).
struct Trickle {
  size_t pauseAt = 50000;
  std::chrono::milliseconds pause{0};
  bool stall = false;
  bool burst = false;
};

// A crash report of `size` bytes of traffic sent so; the reply.
HttpReply reportAt50KBps(int port, size_t size, const Trickle& how) {
  const std::string body = formBody(
      {crashReport()[0], {"crashNetTraffic", "crash.VQ4Yorn.net", std::string(size, 'n')}}, kBoundary);
  RawConnection c(port);
  c.send(head("POST", HTTPfile::PATH_CRASH_REPORT,
              {kFormType, "Content-Length: " + std::to_string(body.size())}));
  bool paused = false;
  for (size_t at = 0; at < body.size(); at += 5000) {
    if (at >= how.pauseAt && !paused) {
      if (how.stall) break;
      std::this_thread::sleep_for(how.pause);
      paused = true;
    }
    if (!c.send(body.substr(at, 5000))) break;
    if (!paused || !how.burst) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return c.reply();
}

// The head of a crash report of the largest size, without its body: the reply that comes all the same.
HttpReply crashReportHead(int port) {
  RawConnection c(port);
  c.send(head("POST", HTTPfile::PATH_CRASH_REPORT, {kFormType, "Content-Length: 25000000"}));
  return c.reply();
}

struct Attack {
  const char* what;
  std::function<void(WebHost::Options&)> options;
  std::function<void(Host&)> run;
};

const Attack kAttacks[] = {
    {"100,000 header lines: the connection is refused and the memory stays bounded", nullptr,
     [](Host& h) {
       const int64_t before = residentBytes();
       RawConnection c(h.port);
       ASSERT_TRUE(c.send("GET /vq4/highscoretable.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
       int sent = 0;
       while (sent < 100000 && c.send("X-Pad-" + std::to_string(sent) + ": " + std::string(50, 'v') + "\r\n"))
         ++sent;
       EXPECT_LT(sent, 100000) << "the host read every line";
       const HttpReply r = c.reply();
       EXPECT_TRUE(r.status == 0 || r.status == 431) << r.raw;
       EXPECT_LT(residentBytes() - before, int64_t{64} << 20);
       EXPECT_TRUE(h.answersHonestly());
     }},
    {"8 connections trickling their headers: an honest request is answered while all stay open",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.headerSeconds = 3600;
     },
     [](Host& h) {
       Tricklers tricklers(h.port, 8, "127.0.0.2");
       ASSERT_TRUE(pollUntil([&] { return h.server->openConnections() >= 8; }));
       EXPECT_TRUE(h.answersHonestly());
       EXPECT_TRUE(tricklers.open());
     }},
    {"a part header a byte at a time is cut off at the request's time",
     [](WebHost::Options& o) {
       o.requestSeconds = 0.5;
       o.minBodyRate = 0;
     },
     [](Host& h) {
       RawConnection c(h.port);
       ASSERT_TRUE(c.send(head("POST", HTTPfile::PATH_CRASH_REPORT, {kFormType, "Content-Length: 1000000"})));
       const std::string part =
           "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"crashLog\"; ";
       // A byte every 50 ms for up to a minute: only the request's time can end it.
       bool cut = false;
       for (int i = 0; i < 1200 && !cut; ++i)
         cut = !c.send(part.substr(i % part.size(), 1)) || c.closedWithin(0.05);
       EXPECT_TRUE(cut);
       EXPECT_EQ(c.received().find("HTTP/1.1 200"), std::string::npos) << c.received();
       EXPECT_EQ(h.host->getCrashes().count(), 0);
     }},
    {"headers a byte at a time, or none at all, are cut off at the request's time",
     [](WebHost::Options& o) { o.requestSeconds = 0.5; },
     [](Host& h) {
       RawConnection trickling(h.port), silent(h.port);
       ASSERT_TRUE(trickling.send("GET /vq4/highscoretable.php HTTP/1.1\r\nX-A: "));
       bool cut = false;
       for (int i = 0; i < 1200 && !cut; ++i) cut = !trickling.send("a") || trickling.closedWithin(0.05);
       EXPECT_TRUE(cut);
       EXPECT_TRUE(silent.closedWithin(kPatienceSeconds));
     }},
    {"headers a byte at a time, or none at all, are cut off at their own deadline; a slow body is not",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.headerSeconds = 0.5;
       o.minBodyRate = 0;
     },
     [](Host& h) {
       RawConnection trickling(h.port), silent(h.port);
       const auto body = heldPost(h.port, HTTPfile::PATH_CRASH_REPORT, 100000);
       ASSERT_TRUE(trickling.send("GET /vq4/highscoretable.php HTTP/1.1\r\nX-A: "));
       bool cut = false;
       for (int i = 0; i < 1200 && !cut; ++i) cut = !trickling.send("a") || trickling.closedWithin(0.05);
       EXPECT_TRUE(cut);
       EXPECT_TRUE(silent.closedWithin(kPatienceSeconds));
       EXPECT_TRUE(body->send("\r\n--" + kBoundary + "\r\n"));
       EXPECT_FALSE(body->closedWithin(0)) << "a request whose head is in has the request's time";
     }},
    {"200 idle connections from 50 addresses: honest requests are answered while all stay open",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.headerSeconds = 3600;
     },
     [](Host& h) {
       std::vector<std::unique_ptr<RawConnection>> idle;
       for (int i = 0; i < 200; ++i)
         idle.push_back(idleConnection(h.port, "127.0.1." + std::to_string(1 + i % 50)));
       ASSERT_TRUE(pollUntil([&] { return h.server->openConnections() >= 200; }));
       for (int i = 0; i < 10; ++i) EXPECT_TRUE(h.answersHonestly());
       int open = 0;
       for (auto& c : idle) open += c->closedWithin(0) ? 0 : 1;
       EXPECT_EQ(open, 200);
     }},
    {"one sender past its requests: the next is answered 429 once its head is in; idle connections count for "
     "none",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.headerSeconds = 3600;
       o.minBodyRate = 0;
       o.perAddress = 4;
     },
     [](Host& h) {
       std::vector<std::unique_ptr<RawConnection>> held, idle;
       for (int i = 0; i < 4; ++i)
         held.push_back(heldPost(h.port, HTTPfile::PATH_NETTEST, 1000, "127.0.0.3"));
       for (int i = 0; i < 7; ++i) idle.push_back(idleConnection(h.port, "127.0.0.3"));
       ASSERT_TRUE(pollUntil([&] { return h.server->openConnections() >= 11; }));
       const HttpReply fifth =
           httpRequest(h.port, "POST", HTTPfile::PATH_NETTEST, {kFormType}, netTestBody(), "127.0.0.3");
       EXPECT_EQ(fifth.status, 429) << fifth.raw;
       EXPECT_EQ(fifth.body, "Too many connections from here. Please try again later.");
       EXPECT_TRUE(h.answersHonestly("127.0.0.4"));
       held.pop_back();
       ASSERT_TRUE(pollUntil([&] { return h.server->openConnections() == 10; }));
       EXPECT_TRUE(h.answersHonestly("127.0.0.3"));
     }},
    {"64 requests at once through the proxy, each from a sender of its own: every one is answered",
     [](WebHost::Options& o) {
       o.trustProxy = "127.0.0.1";
       o.requestSeconds = 3600;
     },
     [](Host& h) {
       // Each held with its head in until all are, then all sent whole.
       const std::string body = netTestBody();
       std::vector<std::unique_ptr<RawConnection>> held;
       for (int i = 0; i < 64; ++i)
         held.push_back(heldPost(h.port, HTTPfile::PATH_NETTEST, body.size(), "127.0.0.1",
                                 {"X-Forwarded-For: 198.51.100." + std::to_string(i)}));
       ASSERT_TRUE(pollUntil([&] { return h.server->openConnections() >= 64; }));
       for (auto& c : held) EXPECT_TRUE(c->send(body));
       int answered = 0;
       for (auto& c : held) {
         const HttpReply r = c->reply();
         answered += r.status == 200 && r.body == kMaster ? 1 : 0;
       }
       EXPECT_EQ(answered, 64);
     }},
    {"16 page requests at once from one address, again and again: every one is answered", nullptr,
     [](Host& h) {
       std::atomic<int> answered{0};
       std::vector<std::thread> clients;
       for (int c = 0; c < 16; ++c)
         clients.emplace_back([&] {
           for (int i = 0; i < 20; ++i)
             answered +=
                 httpRequest(h.port, "GET", WebHost::PATH_SCORE_TABLE, {}, "", "127.0.10.1").status == 200;
         });
       for (std::thread& t : clients) t.join();
       EXPECT_EQ(answered, 16 * 20);
     }},
    {"150 KB crash reports at 50 KB a second with a pause, or a stall of 70% of the pace's window at their "
     "start, are taken past the request's second; one that stalls for good is told 408",
     [](WebHost::Options& o) {
       o.requestSeconds = 1;
       o.minBodyRate = 10 << 10;
       o.bodyGraceSeconds = 0.5;
       o.bodyWindowSeconds = 4;
     },
     [](Host& h) {
       const HttpReply taken = reportAt50KBps(h.port, 150000, {50000, std::chrono::milliseconds(500)});
       EXPECT_EQ(taken.status, 200) << taken.raw;
       EXPECT_EQ(taken.body, "Thank you! Your report is number 1.");
       // 5 KB, then nothing till 2.9 s: below the floor till then, and well above it over the window,
       // which judges it once 4 s old.
       const HttpReply early =
           reportAt50KBps(h.port, 150000, {5000, std::chrono::milliseconds(2800), false, true});
       EXPECT_EQ(early.status, 200) << early.raw;
       EXPECT_EQ(early.body, "Thank you! Your report is number 2.");
       const HttpReply stalled = reportAt50KBps(h.port, 150000, {50000, {}, true});
       EXPECT_EQ(stalled.status, 408) << stalled.raw;
       EXPECT_EQ(stalled.body, "The request was too slow. Please try again.\r\n");
       EXPECT_EQ(h.host->getCrashes().count(), 2);
     }},
    {"a Range of the score page: the page once, whole", nullptr,
     [](Host& h) {
       std::string ranges = "Range: bytes=0-";
       while (ranges.size() < 8000) ranges += ",0-";
       const HttpReply whole = httpRequest(h.port, "GET", WebHost::PATH_SCORE_TABLE);
       const HttpReply ranged = httpRequest(h.port, "GET", WebHost::PATH_SCORE_TABLE, {ranges});
       EXPECT_EQ(ranged.status, 200);
       EXPECT_EQ(ranged.body, whole.body);
       EXPECT_EQ(ranged.header("Content-Range"), "");
       EXPECT_LT(ranged.raw.size(), whole.raw.size() + 1000);
     }},
    {"a valid upload in 1-byte writes is taken", nullptr,
     [](Host& h) {
       const std::string body = scoreBody();
       const std::string request = head("POST", HTTPfile::PATH_HIGHSCORE_UPLOAD,
                                        {kFormType, "Content-Length: " + std::to_string(body.size())}) +
                                   body;
       RawConnection c(h.port);
       // Each byte a segment of its own.
       for (size_t i = 0; i < request.size(); ++i) {
         ASSERT_TRUE(c.send(request.substr(i, 1))) << i;
         std::this_thread::sleep_for(std::chrono::microseconds(200));
       }
       const HttpReply r = c.reply();
       EXPECT_EQ(r.status, 200) << r.raw;
       EXPECT_EQ(r.body, "1 new in the world-wide table, 0 there already.\r\n9 left out (not verified).");
     }},
    {"a header block of each length from 4,070 to 4,100 bytes is taken", nullptr,
     [](Host& h) {
       const std::string body = netTestBody();
       const std::vector<std::string> fixed = {kFormType, "Content-Length: " + std::to_string(body.size())};
       const size_t bare =
           head("POST", HTTPfile::PATH_NETTEST, fixed).size() + std::string("X-Pad: \r\n").size();
       for (size_t length = 4070; length <= 4100; ++length) {
         SCOPED_TRACE(length);
         std::vector<std::string> headers = fixed;
         headers.push_back("X-Pad: " + std::string(length - bare, 'p'));
         const std::string request = head("POST", HTTPfile::PATH_NETTEST, headers);
         ASSERT_EQ(request.size(), length);
         RawConnection c(h.port);
         ASSERT_TRUE(c.send(request + body));
         const HttpReply r = c.reply();
         EXPECT_EQ(r.status, 200) << r.raw;
         EXPECT_EQ(r.body, kMaster);
       }
     }},
    {"a 2,000-character boundary is refused before any of the body", nullptr,
     [](Host& h) {
       RawConnection c(h.port);
       ASSERT_TRUE(c.send(head("POST", HTTPfile::PATH_CRASH_REPORT,
                               {"Content-Type: multipart/form-data; boundary=" + std::string(2000, 'b'),
                                "Content-Length: 25000000"})));
       const HttpReply r = c.reply();
       EXPECT_EQ(r.status, 400) << r.raw;
       EXPECT_EQ(r.body, "The form's boundary is malformed.");
     }},
    {"a full crash store answers 503 before the body", [](WebHost::Options& o) { o.maxCrashReports = 1; },
     [](Host& h) {
       ASSERT_EQ(h.sendsACrashReport(), 200);
       const HttpReply r = crashReportHead(h.port);
       EXPECT_EQ(r.status, 503) << r.raw;
       EXPECT_EQ(r.body, "The error reports are full. Please try again later.");
     }},
    {"the bodies being read at once, counted as they come: past their bound 503 at no cost of quota, till "
     "one goes",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.minBodyRate = 0;
       o.crashesPerHour = 1;
     },
     [](Host& h) {
       // Crash reports from senders of their own, each sent in part: 99 MiB of the bound's 100 come.
       constexpr size_t kMiB = 1 << 20;
       static_assert(WebServer::HELD_BODIES == 100 * kMiB);
       const size_t largest = WebHost::maxBodyBytes(HTTPfile::PATH_CRASH_REPORT);
       std::vector<std::unique_ptr<RawConnection>> held;
       for (int i = 0; i < 5; ++i) {
         held.push_back(heldPost(h.port, HTTPfile::PATH_CRASH_REPORT, i < 4 ? largest : 20 * kMiB,
                                 "127.0.2." + std::to_string(i + 1)));
         ASSERT_TRUE(held.back()->send(std::string(i < 4 ? 20 * kMiB : 19 * kMiB, 'x'))) << i;
       }
       ASSERT_TRUE(pollUntil([&] { return h.server->heldBodyBytes() == 99 * kMiB; }));
       // A body that cannot fit is refused before it comes, and costs its sender nothing.
       const auto tooLong = heldPost(h.port, HTTPfile::PATH_CRASH_REPORT, 2 * kMiB, "127.0.2.6");
       const HttpReply busy = tooLong->reply();
       EXPECT_EQ(busy.status, 503) << busy.raw;
       EXPECT_EQ(busy.body, "The server is busy. Please try again later.");
       EXPECT_EQ(h.sendsACrashReport("127.0.2.6"), 200);
       // One that takes the bound past itself as its bytes come is cut off.
       ASSERT_TRUE(pollUntil([&] { return h.server->heldBodyBytes() == 99 * kMiB; }));
       held[0]->send(std::string(kMiB + 1, 'x'));
       EXPECT_TRUE(held[0]->closedWithin(kPatienceSeconds));
       EXPECT_EQ(held[0]->received().find("HTTP/1.1 200"), std::string::npos);
       ASSERT_TRUE(pollUntil([&] { return h.server->heldBodyBytes() == 79 * kMiB; }));
       EXPECT_EQ(h.sendsACrashReport("127.0.2.7"), 200);
       // What the one cut off took of its sender's quota came back.
       EXPECT_TRUE(h.hasOneCrashReportLeft("127.0.2.1"));
     }},
    {"five slow crash reports from two addresses: one large body a sender at a time, every other post taken",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.minBodyRate = 0;
       o.crashesPerHour = 10;
     },
     [](Host& h) {
       const size_t largest = WebHost::maxBodyBytes(HTTPfile::PATH_CRASH_REPORT);
       std::vector<std::unique_ptr<RawConnection>> slow;
       for (int i = 0; i < 5; ++i) {
         slow.push_back(
             heldPost(h.port, HTTPfile::PATH_CRASH_REPORT, largest, i % 2 == 0 ? "127.0.5.1" : "127.0.5.2"));
         if (i < 2) {
           EXPECT_EQ(slow.back()->received().find("HTTP/1.1 100"), 0u)
               << i << ": " << slow.back()->received();
           continue;
         }
         const HttpReply r = slow.back()->reply();
         EXPECT_EQ(r.status, 429) << i << ": " << r.raw;
         EXPECT_EQ(r.body, "One error report at a time from here. Please try again later.");
       }
       EXPECT_EQ(h.sendsACrashReport("127.0.5.3"), 200);
       EXPECT_TRUE(h.answersHonestly("127.0.5.3"));
       EXPECT_EQ(postForm(h.port, HTTPfile::PATH_HIGHSCORE_UPLOAD,
                          {{"HSTfile", "VQ4Yorn.hst", std::string(SavedSettings::SIZE, '\0')}}, "127.0.5.1")
                     .status,
                 400);
     }},
    {"a body slower than the floor is cut off past its grace; one at a good pace is taken",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.minBodyRate = 10 << 10;
       o.bodyGraceSeconds = 0.3;
     },
     [](Host& h) {
       auto slow = heldPost(h.port, HTTPfile::PATH_CRASH_REPORT, 1000000, "127.0.6.1");
       EXPECT_TRUE(trickledUntilCut(*slow));
       EXPECT_EQ(slow->received().find("HTTP/1.1 200"), std::string::npos) << slow->received();
       EXPECT_EQ(h.sendsACrashReport("127.0.6.1"), 200);
     }},
    {"Content-Length lines that disagree are refused; the same length twice is taken", nullptr,
     [](Host& h) {
       const std::string body = netTestBody();
       const std::string length = "Content-Length: " + std::to_string(body.size());
       for (const std::string& other :
            {std::string("Content-Length: 5"), std::string("Content-Length: 100000")}) {
         for (bool otherFirst : {false, true}) {
           SCOPED_TRACE(other + (otherFirst ? " first" : " second"));
           RawConnection c(h.port);
           ASSERT_TRUE(c.send(head("POST", HTTPfile::PATH_NETTEST,
                                   otherFirst ? std::vector<std::string>{kFormType, other, length}
                                              : std::vector<std::string>{kFormType, length, other}) +
                              body));
           const HttpReply r = c.reply();
           EXPECT_EQ(r.status, 400) << r.raw;
           EXPECT_EQ(r.body, "The request's Content-Length lines disagree.");
         }
       }
       RawConnection twice(h.port);
       ASSERT_TRUE(twice.send(head("POST", HTTPfile::PATH_NETTEST, {kFormType, length, length}) + body));
       EXPECT_EQ(twice.reply().body, kMaster);
     }},
    {"a sender past its crash reports gets 429 before the body",
     [](WebHost::Options& o) { o.crashesPerHour = 1; },
     [](Host& h) {
       ASSERT_EQ(h.sendsACrashReport(), 200);
       EXPECT_EQ(crashReportHead(h.port).status, 429);
       // Another sender is still taken.
       EXPECT_EQ(h.sendsACrashReport("127.0.0.5"), 200);
     }},
    {"a sender behind the proxy is known by the last address of its last X-Forwarded-For",
     [](WebHost::Options& o) {
       o.crashesPerHour = 1;
       o.trustProxy = "127.0.0.1";
     },
     [](Host& h) {
       const std::string body = formBody(crashReport(), kBoundary);
       // One header line for each text given.
       auto via = [&](const std::vector<std::string>& forwarded, const std::string& peer = "127.0.0.1") {
         std::vector<std::string> headers = {kFormType};
         for (const std::string& f : forwarded) headers.push_back("X-Forwarded-For: " + f);
         return httpRequest(h.port, "POST", HTTPfile::PATH_CRASH_REPORT, headers, body, peer).status;
       };
       EXPECT_EQ(via({"203.0.113.7"}), 200);
       EXPECT_EQ(via({"198.51.100.1, 203.0.113.8"}), 200);
       EXPECT_EQ(via({"203.0.113.8"}), 429);
       // The proxy's line is the last: what a client sent before it names no sender.
       EXPECT_EQ(via({"203.0.113.9", "203.0.113.7"}), 429);
       EXPECT_EQ(via({"203.0.113.7", "198.51.100.2,203.0.113.10 "}), 200);
       // An IPv6 sender of crash reports is its /48.
       EXPECT_EQ(via({"2001:db8::1"}), 200);
       EXPECT_EQ(via({"2001:db8:0:ffff::2"}), 429);
       EXPECT_EQ(via({"2001:db8:1::1"}), 200);
       // What is no address leaves the sender the proxy itself.
       EXPECT_EQ(via({"<script>"}), 200);
       EXPECT_EQ(via({"nonsense"}), 429);
       // Another peer on this machine is no proxy: what it names is never read.
       EXPECT_EQ(via({"203.0.113.50"}, "127.0.0.2"), 200);
       EXPECT_EQ(via({"203.0.113.51"}, "127.0.0.2"), 429);
     }},
    {"without a proxy named, no X-Forwarded-For is read, from this machine neither",
     [](WebHost::Options& o) { o.crashesPerHour = 1; },
     [](Host& h) {
       const std::string body = formBody(crashReport(), kBoundary);
       auto via = [&](const std::string& forwarded) {
         return httpRequest(h.port, "POST", HTTPfile::PATH_CRASH_REPORT,
                            {kFormType, "X-Forwarded-For: " + forwarded}, body)
             .status;
       };
       EXPECT_EQ(via("203.0.113.7"), 200);
       EXPECT_EQ(via("203.0.113.8"), 429);
     }},
};

// The connections of the list that are still open.
int openNow(const std::vector<std::unique_ptr<RawConnection>>& cs) {
  int n = 0;
  for (auto& c : cs) n += c->closedWithin(0) ? 0 : 1;
  return n;
}

// A connection that has sent its first byte, once the host holds it: each one in before the next, so
// that the host's order of them is theirs.
bool connectInTurn(Host& h, std::vector<std::unique_ptr<RawConnection>>& to, const std::string& from) {
  const int before = h.server->openConnections();
  to.push_back(idleConnection(h.port, from));
  return pollUntil([&] { return h.server->openConnections() == before + 1; });
}

// Idle connections against the connection limit: the bounds of connections without their headers.
const Attack kIdleAttacks[] = {
    {"a flood of connections that send nothing never reaches the host, which defers them", nullptr,
     [](Host& h) {
       IdleFlood flood(h.port, 200, 1);
       ASSERT_TRUE(pollUntil([&] { return flood.opened() >= 200; }));
       // Only a lower bound of time matters: past what a deferral of a second would have handed over.
       std::this_thread::sleep_for(std::chrono::seconds(3));
       EXPECT_EQ(h.server->openConnections(), 0);
       EXPECT_TRUE(h.answersHonestly());
     }},
    {"64 peers from /24s of their own each holding one idle connection, opened again as closed, at a limit "
     "of "
     "32: honest requests sent half a second after their connections are answered, and no older connection "
     "is closed for a newcomer",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.headerSeconds = 3600;
       o.maxConnections = 32;
     },
     [](Host& h) {
       {
         IdleFlood flood(h.port, 64, 1, "G");
         ASSERT_TRUE(pollUntil([&] { return h.server->openConnections() >= 32; }));
         EXPECT_EQ(answeredAfterHalfASecond(h.port, {"127.0.7.2", "127.0.7.3", "127.0.7.4", "127.0.7.5"}), 4);
       }
       const std::string log = h.logAfterStop();
       EXPECT_NE(log.find("Connections at their limit of 32 over "), std::string::npos) << log;
       EXPECT_NE(log.find(": 0 without their headers closed to make room and "), std::string::npos) << log;
       EXPECT_NE(log.find("; 4 newcomers with their request taken past the limit."), std::string::npos)
           << log;
     }},
    {"at the limit the network holding the most gives its oldest while it holds more than the newcomer's "
     "would; then a newcomer without its head is refused, and one with it is answered past the limit",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.headerSeconds = 3600;
       o.minBodyRate = 0;
       o.maxConnections = 24;
     },
     [](Host& h) {
       // 8 from four addresses of one /24, 16 from /24s of their own: the limit.
       std::vector<std::unique_ptr<RawConnection>> wide, single, newcomers;
       for (int i = 0; i < 8; ++i)
         ASSERT_TRUE(connectInTurn(h, wide, "127.0.3." + std::to_string(1 + i % 4)));
       for (int i = 0; i < 16; ++i)
         ASSERT_TRUE(connectInTurn(h, single, "127.1." + std::to_string(i) + ".1"));
       // Each newcomer of a /24 of its own takes one of the wide /24's, from its address that holds the
       // most, the oldest first, until it holds one.
       for (int i = 0; i < 7; ++i) {
         newcomers.push_back(idleConnection(h.port, "127.2." + std::to_string(i) + ".1"));
         ASSERT_TRUE(pollUntil([&] { return openNow(wide) == 7 - i; })) << i;
       }
       EXPECT_TRUE(wide[0]->closedWithin(0)) << "the first to go, the oldest of the first address";
       // Every network holds one: the next newcomer is refused, and it takes no one's place.
       auto refused = idleConnection(h.port, "127.3.0.1");
       EXPECT_TRUE(refused->closedWithin(kPatienceSeconds));
       EXPECT_TRUE(h.answersHonestly("127.3.0.2"));
       // Requests whose heads are in take no one's place either, and none of them gives way.
       std::vector<std::unique_ptr<RawConnection>> held;
       for (int i = 0; i < 4; ++i)
         held.push_back(heldPost(h.port, HTTPfile::PATH_NETTEST, 1000, "127.0.4.1"));
       auto another = idleConnection(h.port, "127.3.0.3");
       EXPECT_TRUE(another->closedWithin(kPatienceSeconds));
       EXPECT_EQ(openNow(wide), 1);
       EXPECT_EQ(openNow(single), 16);
       EXPECT_EQ(openNow(newcomers), 7);
       EXPECT_EQ(openNow(held), 4);
       held.clear();
       const std::string log = h.logAfterStop();
       EXPECT_NE(log.find("Connections at their limit of 24 over "), std::string::npos) << log;
       EXPECT_NE(
           log.find(": 7 without their headers closed to make room and 2 newcomers without theirs refused, "
                    "from 6 addresses in 2 networks; 5 newcomers with their request taken past the limit."),
           std::string::npos)
           << log;
     }},
    {"idle connections churned at a limit of 32, by one peer (2,000, its newest 64 kept) or by 8 (8 each): "
     "honest requests sent half a second after their connections are answered",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.headerSeconds = 3600;
       o.maxConnections = 32;
     },
     [](Host& h) {
       const struct {
         int peers, least;
         size_t kept;
         std::chrono::microseconds every;
       } floods[] = {{1, 2000, 64, std::chrono::microseconds(0)}, {8, 250, 8, std::chrono::milliseconds(2)}};
       for (const auto& f : floods) {
         SCOPED_TRACE(f.peers);
         int answered = 0;
         {
           std::vector<std::unique_ptr<ConnectionChurn>> churners;
           for (int i = 0; i < f.peers; ++i)
             churners.push_back(std::make_unique<ConnectionChurn>(h.port, "127.0.7." + std::to_string(10 + i),
                                                                  f.least, f.kept, f.every, "G"));
           ASSERT_TRUE(pollUntil([&] { return churners.back()->opened() >= 50; }));
           answered = answeredAfterHalfASecond(h.port, {"127.0.7.2", "127.0.7.3", "127.0.7.4", "127.0.7.5"});
         }
         EXPECT_EQ(answered, 4);
       }
       const std::string log = h.logAfterStop();
       EXPECT_NE(log.find("Connections at their limit of 32 over "), std::string::npos) << log;
     }},
    {"an address's ninth connection without headers is closed at once once eight have waited a second, but "
     "the trusted proxy's; at the limit the proxy, whose one address is many senders, gives way last",
     [](WebHost::Options& o) {
       o.requestSeconds = 3600;
       o.headerSeconds = 3600;
       o.maxConnections = 24;
       o.trustProxy = "127.0.0.1";
     },
     [](Host& h) {
       std::vector<std::unique_ptr<RawConnection>> proxy, many, others, newcomers;
       for (int i = 0; i < 10; ++i) ASSERT_TRUE(connectInTurn(h, proxy, "127.0.0.1"));
       for (int i = 0; i < 8; ++i) ASSERT_TRUE(connectInTurn(h, many, "127.0.8.1"));
       // Only a lower bound of time matters here: the connections' waits only grow.
       std::this_thread::sleep_for(WebServer::IDLE_AFTER + std::chrono::milliseconds(100));
       many.push_back(idleConnection(h.port, "127.0.8.1"));
       EXPECT_TRUE(many.back()->closedWithin(kPatienceSeconds));
       ASSERT_TRUE(pollUntil([&] { return h.server->openConnections() == 18; }));
       ASSERT_TRUE(connectInTurn(h, proxy, "127.0.0.1"));
       for (int i = 0; i < 5; ++i) ASSERT_TRUE(connectInTurn(h, others, "127.1." + std::to_string(i) + ".1"));
       // 24 at 24: the eight give way first, down to one...
       for (int i = 0; i < 7; ++i) {
         newcomers.push_back(idleConnection(h.port, "127.2." + std::to_string(i) + ".1"));
         ASSERT_TRUE(pollUntil([&] { return openNow(many) == 7 - i; })) << i;
       }
       // ...then the proxy's oldest, as it holds more than a newcomer would.
       newcomers.push_back(idleConnection(h.port, "127.2.7.1"));
       EXPECT_TRUE(proxy[0]->closedWithin(kPatienceSeconds));
       // The proxy's own newcomer, in the network that holds the most: refused.
       auto fromProxy = idleConnection(h.port, "127.0.0.1");
       EXPECT_TRUE(fromProxy->closedWithin(kPatienceSeconds));
       EXPECT_EQ(openNow(proxy), 10);
       EXPECT_EQ(openNow(many), 1);
       EXPECT_EQ(openNow(others), 5);
       EXPECT_EQ(openNow(newcomers), 8);
       const std::string log = h.logAfterStop();
       EXPECT_NE(log.find("Connections waiting for their headers past 8 from one address over "),
                 std::string::npos)
           << log;
       EXPECT_NE(log.find(": 1 newcomers closed, from 1 addresses."), std::string::npos) << log;
     }},
};

// Each attack against a host of its own, with the attack's options.
template <size_t N>
void playEach(const Attack (&attacks)[N]) {
  for (const Attack& a : attacks) {
    SCOPED_TRACE(a.what);
    WebHost::Options options;
    if (a.options) a.options(options);
    Host h(options);
    ASSERT_TRUE(h.started);
    a.run(h);
  }
}

TEST(WebServer, IdleConnectionsFromOneAddressOrManyCrowdOutNoHonestOne) {
  playEach(kIdleAttacks);
}

TEST(WebServer, HoldsAgainstEachAttackAndAnswersAnHonestGameThroughout) {
  playEach(kAttacks);
}

// Each way a crash report can end without its answer gives back what admitting it took: its
// sender, which has one report taken of its two an hour, has exactly one left after it.
TEST(WebServer, ACrashReportThatEndsWithoutItsAnswerSpendsNoneOfItsSendersQuota) {
  const struct {
    const char* what;
    std::function<void(WebHost::Options&)> options;
    std::function<void(Host&)> end;  // of a report from 127.0.9.1
  } ways[] = {
      {"closed by its sender in its middle, four times", nullptr,
       [](Host& h) {
         for (int i = 0; i < 4; ++i) {
           ASSERT_TRUE(
               heldPost(h.port, HTTPfile::PATH_CRASH_REPORT, 2000, "127.0.9.1")->send(std::string(100, 'x')));
           ASSERT_TRUE(pollUntil([&] { return h.server->openConnections() == 0; }));
         }
       }},
      {"cut off below the floor of pace",
       [](WebHost::Options& o) {
         o.minBodyRate = 10 << 10;
         o.bodyGraceSeconds = 0.3;
       },
       [](Host& h) {
         ASSERT_TRUE(trickledUntilCut(*heldPost(h.port, HTTPfile::PATH_CRASH_REPORT, 1000000, "127.0.9.1")));
       }},
      {"cut off at its time, and told so",
       [](WebHost::Options& o) {
         o.minBodyRate = 0;
         o.requestSeconds = 0.5;
       },
       [](Host& h) {
         auto held = heldPost(h.port, HTTPfile::PATH_CRASH_REPORT, 2000, "127.0.9.1");
         ASSERT_TRUE(held->send(std::string(100, 'x')));
         const HttpReply r = held->reply();
         EXPECT_EQ(r.status, 408) << r.raw;
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    WebHost::Options options;
    options.crashesPerHour = 2;
    if (way.options) way.options(options);
    Host h(options);
    ASSERT_TRUE(h.started);
    ASSERT_EQ(h.sendsACrashReport("127.0.9.1"), 200);
    way.end(h);
    EXPECT_TRUE(h.hasOneCrashReportLeft("127.0.9.1"));
  }
}

}  // namespace
