// Starting the real executable from integration tests and watching it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not end in time
  std::string err;
};

class Process {
 public:
  // Starts the program with the arguments in the folder, with extra environment entries "K=V".
  Process(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
          const std::vector<std::string>& env = {});
  ~Process();

  // Waits up to the time-out; kills the process when it does not end.
  ProcessResult wait(double timeoutSeconds);
  bool running();
  // Waits up to the time-out for the process to end but leaves it unreaped (a zombie) until wait().
  bool waitUntilEndedUnreaped(double timeoutSeconds);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int errFd_ = -1;
  bool done_ = false;
  int status_ = 0;
};

// The executable under test, and a copy of it under another file name in a folder, beside a link
// to the data archive that the build made.
std::string gameExecutable();
// Copies the game into the folder as the name followed by this process id; returns its path.
std::string copyExecutable(const std::string& folder, const std::string& name);
// Puts a copy of the data archive in place of the folder's link: a game run as another user may not
// reach the build's folder (a checkout in a private home or temporary folder).
void copyDataArchive(const std::string& folder);
std::string readTextFile(const std::string& path);

// A shell command's exit code (-1 when it did not exit) and what it printed on its standard output.
struct ShellRun {
  int code = -1;
  std::string output;
};
ShellRun runShell(const std::string& command);
bool waitForFile(const std::string& path, const std::string& containing, double timeoutSeconds);
