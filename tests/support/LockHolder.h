// A child of the test that takes a lock file as the game does and holds it until it is killed: a
// process of the test's own executable and user.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Fs.h"

class LockHolder {
 public:
  explicit LockHolder(const std::string& lockFile) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      char result = plat::fs::holdLockForProcess(lockFile) == plat::fs::LockResult::Held ? 'y' : 'n';
      if (write(ready[1], &result, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char result = 0;
    held = pid > 0 && read(ready[0], &result, 1) == 1 && result == 'y';
    close(ready[0]);
  }
  ~LockHolder() { end(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Killed and reaped: the system drops its lock.
  void end() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }

  pid_t pid = -1;
  bool held = false;  // it took the lock
};
