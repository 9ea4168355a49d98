// The web host program and `make serve` as a host meets them: their own processes on loopback
// ports that the system assigns, spoken to over HTTP.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/net/HTTPfile.h"
#include "support/GameFolder.h"
#include "support/Poll.h"
#include "support/Process.h"
#include "support/RawHttp.h"
#include "support/Services.h"

namespace {

// The first number after the text in the file; 0 when it is not there.
int numberAfter(const std::string& path, const std::string& pattern) {
  std::smatch m;
  const std::string text = readTextFile(path);
  return std::regex_search(text, m, std::regex(pattern + "([0-9]+)")) ? std::stoi(m[1]) : 0;
}

std::string netTest(int port) {
  const HttpReply r =
      postForm(port, "/vq4/nettest.php", {{"gameName", "", "VQ4Yorn"}, {"gameVersion", "", "3.20"}});
  return r.status == 200 ? r.body : "";
}

// The program in the folder with its standard output on its standard error, which the test reads.
ProcessResult runInFolder(const std::string& folder, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-c", "exec \"$0\" \"$@\" >&2", VQ4_WEBHOST};
  all.insert(all.end(), args.begin(), args.end());
  return Process("/bin/sh", all, folder).wait(60);
}

// A service's log holds its own lines, each under its time: nothing of the game's engine starting.
void expectServiceLog(const std::string& text) {
  const std::regex line("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z [^ ]+\\(\\): .*");
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) EXPECT_TRUE(std::regex_match(l, line)) << l;
  EXPECT_EQ(text.find("Kiv::"), std::string::npos) << text;
}

}  // namespace

TEST(WebHostProgram, ServesOnLoopbackListsWhatItKeptAndEndsOnSigterm) {
  GameFolder box("vq4webhost");
  Process host(VQ4_WEBHOST, {"--port", "0", "--master", "127.0.0.1:23999"}, box.path);
  const std::string log = box.path + "/webhost.log";
  ASSERT_TRUE(waitForFile(log, "Listening on 127.0.0.1:", 60)) << host.wait(0.1).err;
  const int port = numberAfter(log, "Listening on 127\\.0\\.0\\.1:");
  ASSERT_GT(port, 0);
  EXPECT_EQ(netTest(port), "127.0.0.1:23999");

  const std::string crashLog = "Application: VQ4Yorn version 3.20\r\nFatal.\r\n";
  const HttpReply sent =
      postForm(port, "/vq4/crashreport.php", {{"crashLog", "crash.VQ4Yorn.log", crashLog}});
  EXPECT_EQ(sent.status, 200) << sent.raw;

  // The maintainer's listing beside the running host, which keeps its log.
  ProcessResult listing = runInFolder(box.path, {"--list-crashes"});
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  EXPECT_TRUE(std::regex_search(
      listing.err, std::regex("1  [0-9-]+ [0-9:]+ UTC\n    crashLog +" + std::to_string(crashLog.size()) +
                              " bytes  \\./crashes/1\\.log\n")))
      << listing.err;
  EXPECT_NE(listing.err.find("1 crash reports."), std::string::npos) << listing.err;
  EXPECT_NE(readTextFile(log).find("Listening on"), std::string::npos) << "the host's log stays";

  ProcessResult removed = runInFolder(box.path, {"--remove-crash", "1"});
  EXPECT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_FALSE(std::filesystem::exists(box.path + "/crashes/1.log"));
  EXPECT_EQ(runInFolder(box.path, {"--remove-crash", "1"}).exitCode, 1);

  // In bulk: by the day received, then all.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(postForm(port, "/vq4/crashreport.php", {{"crashLog", "crash.VQ4Yorn.log", crashLog}}).status,
              200);
  ProcessResult before = runInFolder(box.path, {"--remove-crashes-before", "2000-01-01"});
  EXPECT_EQ(before.exitCode, 0) << before.err;
  EXPECT_NE(before.err.find("Removed 0 crash reports received before 2000-01-01 00:00:00 UTC."),
            std::string::npos)
      << before.err;
  ProcessResult removedAll = runInFolder(box.path, {"--remove-all-crashes"});
  EXPECT_EQ(removedAll.exitCode, 0) << removedAll.err;
  EXPECT_NE(removedAll.err.find("Removed 2 crash reports."), std::string::npos) << removedAll.err;
  EXPECT_TRUE(std::filesystem::is_empty(box.path + "/crashes"));

  kill(host.pid(), SIGTERM);
  ProcessResult r = host.wait(60);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string all = readTextFile(log);
  EXPECT_NE(all.find("POST /vq4/crashreport.php from 127.0.0.1: 200"), std::string::npos) << all;
  EXPECT_NE(all.find("Stopped."), std::string::npos) << all;
  expectServiceLog(all);
  EXPECT_FALSE(std::filesystem::exists(box.path + "/VQ4Yorn.cfg")) << "a service writes no game settings";
}

// At its connection limit the host makes room or refuses and says so in its log, once a minute with
// counts (and as it stops); its start line says how many connections it holds, and how many files it
// may open, all that its hard limit allows; behind its proxy it knows the senders, and with none
// named it reads no X-Forwarded-For.
TEST(WebHostProgram, LogsItsConnectionLimitAndKnowsTheSendersOfItsProxy) {
  GameFolder box("vq4webhost");
  Process host(VQ4_WEBHOST,
               {"--port", "0", "--max-connections", "4", "--header-seconds", "3600", "--trust-proxy",
                "127.0.0.1", "--crashes-per-hour", "1", "--threads", "2"},
               box.path);
  const std::string log = box.path + "/webhost.log";
  ASSERT_TRUE(waitForFile(log, "Listening on 127.0.0.1:", 60)) << host.wait(0.1).err;
  const int port = numberAfter(log, "Listening on 127\\.0\\.0\\.1:");
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  const std::string mayOpen = files.rlim_max == RLIM_INFINITY
                                  ? "no bound"
                                  : std::to_string(static_cast<unsigned long long>(files.rlim_max));
  EXPECT_NE(readTextFile(log).find("), 4 connections at once (open files: " + mayOpen + ")."),
            std::string::npos)
      << readTextFile(log);
  // Each sends a byte, as the system hands over only a connection that has: the two past the limit,
  // of the one address that holds the most, are refused; the requests below come whole, past it.
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 6; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
    idle.back()->send("G");
  }
  auto closed = [&] {
    int n = 0;
    for (auto& c : idle) n += c->closedWithin(0) ? 1 : 0;
    return n;
  };
  EXPECT_TRUE(pollUntil([&] { return closed() >= 2; }));
  EXPECT_EQ(closed(), 2);
  EXPECT_EQ(netTest(port), "127.0.0.1:23005");

  const std::string crashLog = "Application: VQ4Yorn version 3.20\r\nFatal.\r\n";
  const std::string body = formBody({{"crashLog", "crash.VQ4Yorn.log", crashLog}}, HTTPfile::BOUNDARY);
  auto via = [&](const std::string& forwarded) {
    return httpRequest(port, "POST", "/vq4/crashreport.php",
                       {std::string("Content-Type: multipart/form-data; boundary=") + HTTPfile::BOUNDARY,
                        "X-Forwarded-For: " + forwarded},
                       body)
        .status;
  };
  EXPECT_EQ(via("203.0.113.7"), 200);
  EXPECT_EQ(via("203.0.113.8"), 200);
  EXPECT_EQ(via("203.0.113.8"), 429);
  kill(host.pid(), SIGTERM);
  EXPECT_EQ(host.wait(60).exitCode, 0);
  const std::string all = readTextFile(log);
  EXPECT_NE(all.find("POST /vq4/crashreport.php from 203.0.113.8: 429"), std::string::npos) << all;
  EXPECT_NE(all.find("Connections at their limit of 4 over "), std::string::npos) << all;
  EXPECT_NE(all.find(": 0 without their headers closed to make room and 2 newcomers without theirs refused, "
                     "from 1 addresses in 1 networks; 4 newcomers with their request taken past the limit."),
            std::string::npos)
      << all;
}

// On :: the host takes IPv6 and IPv4 alike: the proxy of --trust-proxy may be an IPv6 address, and
// an IPv4 peer on the same socket is written, known and counted as the IPv4 address it is.
TEST(WebHostProgram, ListensOnIPv6AndKnowsTheSendersOfAnIPv6Proxy) {
  GameFolder box("vq4webhost");
  Process host(VQ4_WEBHOST,
               {"--port", "0", "--bind", "::", "--trust-proxy", "::1", "--crashes-per-hour", "1"}, box.path);
  const std::string log = box.path + "/webhost.log";
  ASSERT_TRUE(waitForFile(log, "Listening on [::]:", 60)) << host.wait(0.1).err;
  const int port = numberAfter(log, "Listening on \\[::\\]:");
  ASSERT_GT(port, 0);
  const std::string body = formBody(
      {{"crashLog", "crash.VQ4Yorn.log", "Application: VQ4Yorn version 3.20\r\n"}}, HTTPfile::BOUNDARY);
  auto via = [&](const std::string& peer, const std::string& forwarded) {
    return httpRequest(port, "POST", "/vq4/crashreport.php",
                       {std::string("Content-Type: multipart/form-data; boundary=") + HTTPfile::BOUNDARY,
                        "X-Forwarded-For: " + forwarded},
                       body, peer)
        .status;
  };
  EXPECT_EQ(via("::1", "203.0.113.7"), 200);
  EXPECT_EQ(via("::1", "203.0.113.8"), 200);
  EXPECT_EQ(via("::1", "203.0.113.7"), 429);
  EXPECT_EQ(via("127.0.0.1", "203.0.113.9"), 200);
  EXPECT_EQ(via("127.0.0.1", "203.0.113.10"), 429);
  kill(host.pid(), SIGTERM);
  EXPECT_EQ(host.wait(60).exitCode, 0);
  const std::string all = readTextFile(log);
  EXPECT_NE(all.find("POST /vq4/crashreport.php from 203.0.113.7: 429"), std::string::npos) << all;
  EXPECT_NE(all.find("POST /vq4/crashreport.php from 127.0.0.1: 429"), std::string::npos) << all;
}

TEST(WebHostProgram, AWrongCommandLineShowsTheUsage) {
  GameFolder box("vq4webhost");
  for (const auto& [args, reason] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--master", "localhost:23005"}, "bad value for --master: localhost:23005"},
           {{"--master", "127.0.0.1:0"}, "bad value for --master: 127.0.0.1:0"},
           {{"--port", "65536"}, "bad value for --port: 65536"},
           {{"--request-seconds", "0"}, "bad value for --request-seconds: 0"},
           {{"--bind"}, "--bind needs a value"},
           {{"--remove-crashes-before", "2024-02-30"}, "bad value for --remove-crashes-before: 2024-02-30"},
           {{"--remove-crashes-before", "2024-1-05"}, "bad value for --remove-crashes-before: 2024-1-05"},
           {{"--per-address", "0"}, "bad value for --per-address: 0"},
           {{"--trust-proxy", "localhost"}, "bad value for --trust-proxy: localhost"},
           {{"--trust-proxy", "0.0.0.0"}, "bad value for --trust-proxy: 0.0.0.0"},
           {{"--trust-proxy", "::"}, "bad value for --trust-proxy: ::"},
           {{"--bind", "::1%lo"}, "bad value for --bind: ::1%lo"},
           {{"--header-seconds", "0"}, "bad value for --header-seconds: 0"},
           {{"--min-body-rate", "10Q"}, "bad value for --min-body-rate: 10Q"},
           {{"--max-crash-bytes", "1000"}, "bad value for --max-crash-bytes: 1000"},
           {{"--threads", "65"}, "bad value for --threads: 65"},
           {{"--list-crashes", "--remove-crash", "1"},
            "--list-crashes and --remove-crash cannot be given together"},
           {{"--remove-all-crashes", "--remove-all-crashes"}, "--remove-all-crashes cannot be given twice"},
           {{"--verbose"}, "unknown argument --verbose"}}) {
    SCOPED_TRACE(reason);
    ProcessResult r = Process(VQ4_WEBHOST, args, box.path).wait(30);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("webhost: " + reason + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: webhost [options]"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(box.path + "/webhost.log"));
}

// The maintainer's options in a folder that holds no web host: said so, and nothing made there.
TEST(WebHostProgram, AMaintenanceTaskInAnotherFolderSaysThereIsNoDatabaseAndMakesNone) {
  for (const std::vector<std::string>& task :
       std::vector<std::vector<std::string>>{{"--list-crashes"},
                                             {"--remove-crash", "1"},
                                             {"--remove-crashes-before", "2024-01-01"},
                                             {"--remove-all-crashes"}}) {
    SCOPED_TRACE(task[0]);
    GameFolder box("vq4webhost");
    ProcessResult r = runInFolder(box.path, task);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("webhost: there is no webhost.db in this folder"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(box.path)) << "it made files";
  }
}

// make serve: both services on ports the system assigns, the web host naming the master server,
// the play folder's configuration pointed at the web host with every other line kept, and Ctrl-C
// ending both.
TEST(Serve, StartsBothServicesPointsThePlayFolderAtThemAndStopsBothOnCtrlC) {
  const std::string kept = "[Kiv]\r\ndebugCode=0\r\n";
  const struct {
    const char* what;
    const char* config;         // null: no file yet
    std::string before, after;  // around the web host's line
  } cases[] = {
      {"a configuration that names another host",
       "[Kiv]\r\ndebugCode=0\r\n[HTTPfile]\r\ntimeout=30\r\nwebHost=https://"
       "old.example\r\n[Logger]\r\nlogFilename=VQ4Yorn.log\r\n",
       kept + "[HTTPfile]\r\ntimeout=30\r\n", "[Logger]\r\nlogFilename=VQ4Yorn.log\r\n"},
      {"a configuration without the section", "[Kiv]\ndebugCode=0\n", kept + "[HTTPfile]\r\n", ""},
      {"no configuration yet", nullptr, "[HTTPfile]\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder box("vq4webhost");
    const std::string play = box.path + "/play";
    if (c.config != nullptr) {
      std::filesystem::create_directory(play);
      std::ofstream(play + "/VQ4Yorn.cfg", std::ios::binary) << c.config;
    }
    Services services(box.path, play);
    ASSERT_TRUE(services.started()) << services.output();
    EXPECT_EQ(numberAfter(services.masterFolder + "/masterserver.log", "Listening on 127\\.0\\.0\\.1:"),
              services.masterPort);
    EXPECT_EQ(netTest(services.webPort), "127.0.0.1:" + std::to_string(services.masterPort));
    EXPECT_EQ(readTextFile(play + "/VQ4Yorn.cfg"),
              c.before + "webHost=" + services.webHost() + "\r\n" + c.after);

    EXPECT_EQ(services.interrupt(), 0) << services.output();
    for (const std::string& log :
         {services.masterFolder + "/masterserver.log", services.webFolder + "/webhost.log"}) {
      const std::string text = readTextFile(log);
      EXPECT_NE(text.find("Stopped."), std::string::npos) << log << "\n" << text;
      expectServiceLog(text);
    }
    for (const std::string& folder : {services.masterFolder, services.webFolder})
      EXPECT_FALSE(std::filesystem::exists(folder + "/VQ4Yorn.cfg")) << folder;
  }
}

// The services' logs outlive a run of make serve: the next run adds to them and takes its ports
// from its own lines.
TEST(Serve, ASecondRunKeepsTheLogsOfTheFirstAndServesOnItsOwnPorts) {
  GameFolder box("vq4webhost");
  int firstMaster = 0;
  {
    Services first(box.path);
    ASSERT_TRUE(first.started()) << first.output();
    firstMaster = first.masterPort;
    ASSERT_EQ(first.interrupt(), 0) << first.output();
  }
  Services again(box.path);
  ASSERT_TRUE(again.started()) << again.output();
  EXPECT_EQ(netTest(again.webPort), "127.0.0.1:" + std::to_string(again.masterPort));
  const std::string log = readTextFile(again.masterFolder + "/masterserver.log");
  EXPECT_NE(log.find("Listening on 127.0.0.1:" + std::to_string(firstMaster) + " "), std::string::npos)
      << log;
  EXPECT_NE(log.find("Listening on 127.0.0.1:" + std::to_string(again.masterPort) + " "), std::string::npos)
      << log;
  EXPECT_EQ(again.interrupt(), 0) << again.output();
}
