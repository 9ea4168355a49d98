/*
 * Spawns the serve script in a process group of its own, with its settings passed in the
 * environment and its output sent to a file. The constructor polls that file until the script says
 * it is ready, then reads from it the ports the system assigned. The ports stay 0 when that fails,
 * which is what started() looks at. interrupt() ends the script and collects its exit code, and
 * the destructor calls it if a process is still recorded.
 */
#include "support/Services.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "support/Process.h"

extern char** environ;

namespace {

// The pattern must hold no capture group of its own, since the digits are taken from group 1. No
// match gives 0, which started() reads as not listening.
int numberAfter(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern + "([0-9]+)")) ? std::stoi(m[1]) : 0;
}

}  // namespace

Services::Services(const std::string& folder, const std::string& playFolder, double seconds)
    : masterFolder(folder + "/services/masterserver"),
      webFolder(folder + "/services/webhost"),
      outputFile(folder + "/serve.out") {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  const std::string bin = std::filesystem::path(VQ4_WEBHOST).parent_path().string();
  for (const std::string& e :
       {"SERVE_BIN=" + bin, "SERVE_DIR=" + folder + "/services", std::string("SERVE_MASTER_PORT=0"),
        std::string("SERVE_WEB_PORT=0"), "SERVE_PLAY_DIR=" + playFolder})
    env.push_back(e);
  // These pointers lead into the strings of env, so env must not change from here until the spawn.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error joins the file that descriptor 1 has just been opened on, so this action has to
  // come second.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal stays ignored across exec, and a test run in the background may have
  // inherited SIGINT that way; interrupt() would then do nothing.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The signal mask is inherited too, and a blocked SIGINT would stay pending.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // A group of its own: a script that will not end takes its services with it.
  posix_spawnattr_setpgroup(&attributes, 0);
  // Without these flags the attributes set above have no effect.
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::string script = VQ4_SERVE;
  char* argv[] = {script.data(), nullptr};
  if (posix_spawn(&pid, script.c_str(), &files, &attributes, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (pid <= 0) return;

  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (output().find("Ctrl-C stops both.") == std::string::npos) {
    // A script that has already ended is noticed here, so the wait does not run on to its full
    // time.
    if (std::chrono::steady_clock::now() >= end || waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string text = output();
  masterPort = numberAfter(text, "the master server listens on 127\\.0\\.0\\.1:");
  webPort = numberAfter(text, "\nwebHost=http://127\\.0\\.0\\.1:");
}

Services::~Services() {
  if (pid > 0) interrupt();
}

std::string Services::webHost() const {
  return "http://127.0.0.1:" + std::to_string(webPort);
}

std::string Services::output() const {
  return readTextFile(outputFile);
}

int Services::interrupt(double seconds) {
  if (pid <= 0) return -1;
  kill(pid, SIGINT);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= end) {
      // The group's id equals the script's pid because it was spawned with group 0. SIGKILL cannot
      // be caught, so the blocking wait that follows can reap it.
      killpg(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      pid = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid = -1;
  // A script killed by a signal has no exit code and gives -1 as well.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
