/*
 * Runs a program as a child process and collects its standard error through a pipe, with helpers
 * that set up a game folder, read files and run shell commands. The constructor forks and keeps
 * the child's id and the pipe's read end. running() and wait() both can reap the child and then
 * set done_; from then on the id may belong to another process, so the methods look at done_
 * before they signal or wait.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/Poll.h"

Process::Process(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                 const std::vector<std::string>& env) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // What went wrong goes to the pipe: a test that waits in vain for the program's log says why.
    if (chdir(folder.c_str()) != 0) {
      dprintf(2, "Process: chdir %s: %s\n", folder.c_str(), strerror(errno));
      _exit(127);
    }
    // putenv keeps the pointer, not a copy; the strings in env last until execv replaces the
    // process.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    dprintf(2, "Process: execv %s: %s\n", program.c_str(), strerror(errno));
    // _exit leaves alone the exit handlers and unwritten stdio buffers copied from the test, which
    // exit would run and flush a second time.
    _exit(127);
  }
  close(pipeFds[1]);
  errFd_ = pipeFds[0];
  // Without this drain() in wait() would block on an empty pipe while the program runs, and the
  // time-out would not count.
  fcntl(errFd_, F_SETFL, O_NONBLOCK);
}

Process::~Process() {
  if (pid_ > 0 && !done_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (errFd_ >= 0) close(errFd_);
}

bool Process::running() {
  if (done_ || pid_ <= 0) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
  return !done_;
}

bool Process::waitUntilEndedUnreaped(double timeoutSeconds) {
  if (done_ || pid_ <= 0) return false;
  return pollUntil(
      [&] {
        siginfo_t info{};
        // WNOWAIT leaves the exit status for a later waitpid. waitid also returns 0 when nothing
        // has ended yet; si_pid, still zero then, tells the two apart.
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
      },
      timeoutSeconds, std::chrono::milliseconds(10));
}

ProcessResult Process::wait(double timeoutSeconds) {
  ProcessResult r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  auto drain = [&] {
    char buf[4096];
    ssize_t n;
    while (errFd_ >= 0 && (n = read(errFd_, buf, sizeof buf)) > 0) r.err.append(buf, static_cast<size_t>(n));
  };
  while (running() && std::chrono::steady_clock::now() < deadline) {
    // Emptying the pipe during the wait keeps a program that writes much from blocking on a full
    // pipe and never ending.
    drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!done_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    done_ = true;
    drain();
    return r;
  }
  // What was written between the last look and the end is still in the pipe. An end by a signal
  // leaves exitCode at -1.
  drain();
  if (WIFEXITED(status_)) r.exitCode = WEXITSTATUS(status_);
  return r;
}

std::string gameExecutable() {
  return VQ4_EXE;
}

std::string copyExecutable(const std::string& folder, const std::string& name) {
  // The test's process id keeps copies of the same test in other checkouts apart: the game
  // refuses to start on a data folder that a process of its own name holds.
  std::string to = folder + "/" + name + std::to_string(getpid());
  std::filesystem::copy_file(gameExecutable(), to, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all);
  std::error_code ec;
  // With ec given, a link already there from an earlier copy into the folder does not throw.
  std::filesystem::create_symlink(VQ4_DATA_ARCHIVE, folder + "/VQ4Yorn.dat", ec);
  return to;
}

void copyDataArchive(const std::string& folder) {
  std::filesystem::remove(folder + "/VQ4Yorn.dat");
  std::filesystem::copy_file(VQ4_DATA_ARCHIVE, folder + "/VQ4Yorn.dat");
  std::filesystem::permissions(folder + "/VQ4Yorn.dat",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool waitForFile(const std::string& path, const std::string& containing, double timeoutSeconds) {
  // A missing file reads as empty text, so it counts as not ready yet.
  return pollUntil([&] { return readTextFile(path).find(containing) != std::string::npos; }, timeoutSeconds);
}

ShellRun runShell(const std::string& command) {
  ShellRun r;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
