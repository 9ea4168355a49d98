// make serve's two services as a test starts them: scripts/serve with the build's master server and
// web host on loopback ports that the system assigns, each service in a folder of its own under
// the test's, so that they meet neither another test's nor a running make serve. The script runs
// with SIGINT at its default, as under a terminal, so that interrupt() is Ctrl-C.
#pragma once

#include <sys/types.h>

#include <string>

class Services {
 public:
  // The services' folders under `folder`; `playFolder`'s VQ4Yorn.cfg gets the webHost line
  // (none when empty). Waits up to the time for both to listen.
  explicit Services(const std::string& folder, const std::string& playFolder = "", double seconds = 120);
  ~Services();  // interrupts them when they still run
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  bool started() const { return masterPort > 0 && webPort > 0; }
  // "http://127.0.0.1:<port>", the line's value.
  std::string webHost() const;
  // What the script printed.
  std::string output() const;
  // Ctrl-C: the script's exit code, or -1 when it did not end within the time.
  int interrupt(double seconds = 60);

  std::string masterFolder, webFolder;
  int masterPort = 0, webPort = 0;

 private:
  std::string outputFile;
  pid_t pid = -1;
};
