/*
 * Runs a server program as a child process in a temporary folder for as long as the object lives.
 * The constructor makes the folder, starts the program through startIn and polls the log until the
 * line with the listening port turns up. The destructor stops the child first and then deletes the
 * folder.
 */
#include "bench/masterload/MasterProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

double monotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// A file that cannot be opened reads as an empty string, so polling may begin before the log
// exists.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

pid_t startIn(const std::string& folder, const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& environment) {
  // It runs in its folder: its path must not be relative.
  std::vector<std::string> all = {std::filesystem::absolute(program).string()};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    // putenv keeps the pointer and makes no copy; the strings live in the child's own memory until
    // execv.
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    // Opened after chdir, so that the file lands in the folder.
    FILE* out = std::freopen("output.txt", "w", stderr);
    (void)out;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Unlike exit, _exit runs no handlers and flushes no stdio buffers inherited from the parent.
    _exit(127);
  }
  return child;
}

MasterProcess::MasterProcess(const std::string& program, const std::vector<std::string>& options) {
  char made[] = "/tmp/vq4masterload.XXXXXX";
  folder = mkdtemp(made);
  std::vector<std::string> args = {"--port", "0", "--bind", "127.0.0.1"};
  args.insert(args.end(), options.begin(), options.end());
  child = startIn(folder, program, args);
  const std::regex listeningLine("Listening on 127\\.0\\.0\\.1:([0-9]+)");
  for (double until = monotonicSeconds() + 30.0; monotonicSeconds() < until && listening == 0;) {
    std::smatch m;
    std::string text = readText(logPath());
    if (std::regex_search(text, m, listeningLine))
      listening = std::atoi(m[1].str().c_str());
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

MasterProcess::~MasterProcess() {
  kill(child, SIGTERM);
  int status = 0;
  bool ended = false;
  for (double until = monotonicSeconds() + 30.0; monotonicSeconds() < until && !ended;) {
    // With WNOHANG waitpid returns 0 while the child runs, and its pid once it has ended and been
    // reaped.
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  std::error_code error;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(folder, error);
  if (error) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
}
