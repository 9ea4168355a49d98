// The web host program for the benchmarks: started in a temporary folder of its own on a loopback
// port that the system chooses, with the options given, and ended (SIGTERM) with its folder when
// the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class HostProcess {
 public:
  HostProcess(const std::string& program, const std::vector<std::string>& options);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // The port it listens on, once it says so in its log; 0 when it did not start.
  int port() const { return listening; }
  pid_t pid() const { return child; }
  const std::string& folder() const { return dir; }
  // The whole text of a file in its folder (its log, say); empty when there is none.
  std::string read(const std::string& name) const;
  // The size of a file in its folder, 0 when there is none.
  double kib(const std::string& name) const;
  // The program run again in its folder with these arguments (a maintenance task beside the running
  // host), until it ends: what it printed.
  std::string task(const std::vector<std::string>& args) const;
  // Its resident memory now, 0 when it is not running.
  double residentMiB() const;
  // Ends it and waits; the folder stays until the object goes.
  void stop();

 private:
  std::string program, dir;
  pid_t child = 0;
  int listening = 0;
};

// The whole text of a file; empty when it cannot be read.
std::string readText(const std::string& path);
// The benchmark's command line, "--server PATH [-- OPTIONS FOR THE SERVER]"; false, with the usage
// said, when it is not that.
bool readCommandLine(int argc, char** argv, const char* name, std::string* server,
                     std::vector<std::string>* options);
