// A load of players on the master server program, on loopback: for each number of players and
// each way of finding partners, it starts the program, registers the players (a share of them
// running games with room, the rest waiting each for a friend), then plays their heartbeats at the
// interval, players joining (each sent to a running game) and falling silent, for a bounded time.
// One line per run: the reply times (median, 99th percentile, largest), the replies lost, the
// server's processor time and its memory per player. Workers in processes of their own hold the
// sockets, each within the open-file limit.
//   vq4_master_load --server PATH [--players N,N,...] [--finders index,scan] [--interval S]
//                   [--seconds S] [--joins PER_S] [--silences PER_S] [--seed N]
#include <arpa/inet.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/masterload/LoadWorker.h"
#include "bench/masterload/MasterProcess.h"

namespace {

// Sockets per worker, well within an open-file limit of 20,000.
constexpr int kPlayersPerWorker = 15000;

struct Settings {
  std::string server;
  std::vector<int> players{1000, 10000, 100000};
  std::vector<std::string> finders{"index", "scan"};
  double interval = 30.0, seconds = 40.0, joins = 20.0, silences = 5.0;
  uint32_t seed = 1;
};

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

bool readSettings(int argc, char** argv, Settings* s) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--server") {
      char* absolute = realpath(value.c_str(), nullptr);
      s->server = absolute != nullptr ? absolute : "";
      std::free(absolute);
    } else if (name == "--players") {
      s->players.clear();
      for (const std::string& p : split(value)) s->players.push_back(std::atoi(p.c_str()));
    } else if (name == "--finders") {
      s->finders = split(value);
    } else if (name == "--interval") {
      s->interval = std::atof(value.c_str());
    } else if (name == "--seconds") {
      s->seconds = std::atof(value.c_str());
    } else if (name == "--joins") {
      s->joins = std::atof(value.c_str());
    } else if (name == "--silences") {
      s->silences = std::atof(value.c_str());
    } else if (name == "--seed") {
      s->seed = static_cast<uint32_t>(std::atoi(value.c_str()));
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !s->server.empty() && s->interval > 0.0 && s->seconds > 0.0;
}

// Processor seconds the process has used, and its resident memory in bytes.
double cpuSeconds(pid_t pid) {
  std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::stringstream fields(stat.substr(close + 2));
  std::string f;
  double user = 0, system = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) user = std::atof(f.c_str());
    if (i == 15) {
      system = std::atof(f.c_str());
      break;
    }
  }
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double residentBytes(pid_t pid) {
  std::string status = readText("/proc/" + std::to_string(pid) + "/status");
  std::smatch m;
  return std::regex_search(status, m, std::regex("VmRSS:\\s+([0-9]+) kB"))
             ? std::atof(m[1].str().c_str()) * 1024
             : 0.0;
}

bool readAll(int fd, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void writeAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      _exit(4);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

struct Worker {
  pid_t pid = -1;
  int toWorker = -1, fromWorker = -1;
};

// One run: a line of the table.
void runOnce(const Settings& s, int players, const std::string& finder) {
  // The list holds them all, and the joiners' few addresses and the running games' take every match
  // they are sent: the bounds of an address's matches are for households, not for a load test.
  std::vector<std::string> options = {"--interval", std::to_string(s.interval), "--capacity",
                                      std::to_string(players + 10000)};
  options.insert(options.end(), {"--matches-per-address", "10000000"});
  if (finder == "scan") options.push_back("--scan");
  MasterProcess server(s.server, options);
  if (server.port() == 0) {
    std::printf("%9d  %-6s  the master server did not start\n", players, finder.c_str());
    return;
  }
  double rssBefore = residentBytes(server.pid());
  int workers = (players + kPlayersPerWorker - 1) / kPlayersPerWorker;
  std::vector<Worker> pool(static_cast<size_t>(workers));
  // The scan registers each player against all before it: its time grows with the square.
  double registrationDeadline = monotonicSeconds() + 60.0 + players * 0.004;
  for (int w = 0; w < workers; ++w) {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) {
      std::perror("pipe");
      std::exit(3);
    }
    LoadPlan plan;
    plan.masterIp = htonl(0x7F000001u);
    plan.masterPort = static_cast<uint16_t>(server.port());
    plan.players = players;
    plan.firstPlayer = static_cast<int>(static_cast<int64_t>(players) * w / workers);
    plan.endPlayer = static_cast<int>(static_cast<int64_t>(players) * (w + 1) / workers);
    plan.worker = w;
    plan.interval = s.interval;
    plan.seconds = s.seconds;
    plan.joinsPerSecond = s.joins / workers;
    plan.silencesPerSecond = s.silences / workers;
    plan.seed = s.seed;
    pid_t pid = fork();
    if (pid == 0) {
      close(down[1]);
      close(up[0]);
      LoadWorker worker(plan);
      int registered = worker.registerAll(registrationDeadline);
      writeAll(up[1], &registered, sizeof registered);
      double start = 0.0;
      if (!readAll(down[0], &start, sizeof start)) _exit(5);
      LoadWorker::Result result = worker.run(start);
      writeAll(up[1], &result, sizeof result);
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    pool[static_cast<size_t>(w)] = {pid, down[1], up[0]};
  }
  double registrationStart = monotonicSeconds();
  int registered = 0;
  for (Worker& w : pool) {
    int n = 0;
    if (readAll(w.fromWorker, &n, sizeof n)) registered += n;
  }
  double registrationSeconds = monotonicSeconds() - registrationStart;
  double rssAfter = residentBytes(server.pid());
  double start = monotonicSeconds() + 0.5;
  for (Worker& w : pool) writeAll(w.toWorker, &start, sizeof start);
  while (monotonicSeconds() < start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double cpuAtStart = cpuSeconds(server.pid());
  LoadWorker::Result all;
  bool whole = true;
  for (Worker& w : pool) {
    LoadWorker::Result r;
    if (!readAll(w.fromWorker, &r, sizeof r)) {
      whole = false;
      continue;
    }
    all.asked += r.asked;
    all.answered += r.answered;
    all.hostBeats += r.hostBeats;
    all.hostedJoins += r.hostedJoins;
    all.joins += r.joins;
    all.joinsMatched += r.joinsMatched;
    all.silenced += r.silenced;
    all.refusals += r.refusals;
    all.replies.merge(r.replies);
    all.matches.merge(r.matches);
  }
  double wall = monotonicSeconds() - start;
  double cpu = cpuSeconds(server.pid()) - cpuAtStart;
  for (Worker& w : pool) {
    int status = 0;
    waitpid(w.pid, &status, 0);
    close(w.toWorker);
    close(w.fromWorker);
  }
  double beats = static_cast<double>(all.asked + all.hostBeats) / s.seconds;
  std::printf("%9d  %-6s  %7d %6.0f s  %7.0f  %8.2f  %8.2f  %8.1f  %7.3f%%  %7.0f/%-6llu  %6.1f%%  %6.0f B\n",
              players, finder.c_str(), registered, registrationSeconds, beats,
              all.replies.quantile(0.5) * 1e3, all.replies.quantile(0.99) * 1e3, all.replies.max() * 1e3,
              all.asked
                  ? 100.0 * static_cast<double>(all.asked - all.answered) / static_cast<double>(all.asked)
                  : 0.0,
              static_cast<double>(all.joinsMatched), static_cast<unsigned long long>(all.joins),
              100.0 * cpu / wall, registered > 0 ? (rssAfter - rssBefore) / registered : 0.0);
  if (!whole) std::printf("           (a worker did not report)\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!readSettings(argc, argv, &s)) {
    std::fprintf(
        stderr,
        "usage: vq4_master_load --server PATH [--players N,N,...] [--finders index,scan] [--interval S]\n"
        "                       [--seconds S] [--joins PER_S] [--silences PER_S] [--seed N]\n");
    return 2;
  }
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  double load[3] = {};
  if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
  std::printf(
      "Master server under load on loopback: %ld cores, load average %.2f %.2f %.2f; a heartbeat every %.0f "
      "s,\n"
      "%.0f s of play after registration, %.0f joins and %.0f silences a second; 30%% of the players run\n"
      "games with room, the rest wait each for a friend.\n\n",
      sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2], s.interval, s.seconds, s.joins, s.silences);
  std::printf(
      "  players  finder  registered in   beats/s  p50 (ms)  p99 (ms)  max (ms)  replies lost  joins matched "
      " "
      "server CPU  memory/player\n");
  for (int players : s.players)
    for (const std::string& finder : s.finders) runOnce(s, players, finder);
  return 0;
}
