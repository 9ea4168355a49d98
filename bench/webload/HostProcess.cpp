/*
 * Runs a server program as a child process and reads back what it leaves behind. The constructor
 * makes a temporary folder, spawns the program with it as working directory and polls a log there
 * until the port appears. The other methods build paths from that folder or find the child in
 * /proc by its pid. A pid of 0 marks that nothing is running; stop() sets it, and the destructor
 * calls stop() before it deletes the folder.
 */
#include "bench/webload/HostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool readCommandLine(int argc, char** argv, const char* name, std::string* server,
                     std::vector<std::string>* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--server" && i + 1 < argc) {
      *server = std::filesystem::absolute(argv[++i]).string();
    } else if (a == "--") {
      options->assign(argv + i + 1, argv + argc);
      break;
    } else {
      // Clearing the path lets the one emptiness test below catch both a missing --server and a
      // stray argument after a good one.
      server->clear();
      break;
    }
  }
  if (server->empty()) std::fprintf(stderr, "Usage: %s --server PATH [-- OPTIONS FOR THE SERVER]\n", name);
  return !server->empty();
}

HostProcess::HostProcess(const std::string& path, const std::vector<std::string>& options) : program(path) {
  char folderTemplate[] = "/tmp/vq4webload.XXXXXX";
  dir = mkdtemp(folderTemplate);
  std::vector<std::string> args = {program, "--port", "0"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so args must not change until the spawn is
  // done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child changes folder before it loads the program, so a relative program path would be
  // looked up from the new folder; readCommandLine makes it absolute.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, (dir + "/stderr").c_str(), O_WRONLY | O_CREAT, 0600);
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    child = 0;
    return;
  }
  const std::regex listeningLine("Listening on 127\\.0\\.0\\.1:([0-9]+)");
  // Up to 600 tries 100 ms apart, about a minute. A log that does not exist yet reads as empty and
  // counts as one more try.
  for (int i = 0; i < 600 && listening == 0; ++i) {
    std::smatch m;
    const std::string log = read("webhost.log");
    if (std::regex_search(log, m, listeningLine))
      listening = std::stoi(m[1]);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

HostProcess::~HostProcess() {
  stop();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string HostProcess::read(const std::string& name) const {
  return readText(dir + "/" + name);
}

double HostProcess::kib(const std::string& name) const {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(dir + "/" + name, ec);
  return ec ? 0.0 : static_cast<double>(bytes) / 1024;
}

std::string HostProcess::task(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string output = dir + "/task.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return "";
  int status = 0;
  // The output is complete only once the process has ended, so the wait comes before the read.
  waitpid(pid, &status, 0);
  return readText(output);
}

double HostProcess::residentMiB() const {
  std::smatch m;
  const std::string status = child > 0 ? readText("/proc/" + std::to_string(child) + "/status") : "";
  return std::regex_search(status, m, std::regex("VmRSS:\\s*([0-9]+)")) ? std::stod(m[1]) / 1024 : 0;
}

void HostProcess::stop() {
  // Makes a second call do nothing, as when the destructor follows an explicit stop().
  if (child <= 0) return;
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  child = 0;
}
