// The master server program started for a run of a bench: in a temporary folder of its own,
// listening on loopback, its port read from its log. It stops (SIGTERM, SIGKILL after 30 s) and
// its folder goes when the object does.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class MasterProcess {
 public:
  // The options after "--port 0 --bind 127.0.0.1".
  MasterProcess(const std::string& program, const std::vector<std::string>& options);
  ~MasterProcess();
  MasterProcess(const MasterProcess&) = delete;
  MasterProcess& operator=(const MasterProcess&) = delete;

  // 0 when the program did not start listening within 30 s.
  int port() const { return listening; }
  pid_t pid() const { return child; }
  std::string logPath() const { return folder + "/masterserver.log"; }

 private:
  pid_t child = -1;
  std::string folder;
  int listening = 0;
};

// A program started in the folder with the arguments after its path and these variables in its
// environment (NAME=VALUE), its standard error in the folder's "output.txt".
pid_t startIn(const std::string& folder, const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& environment = {});

double monotonicSeconds();
// The whole file; empty when it cannot be read.
std::string readText(const std::string& path);
