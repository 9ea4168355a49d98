// File access as an ordinary player meets it. Root passes every permission check, so while one of
// these lives a test that runs as root reaches files as the user nobody (this thread only), and the
// folder is opened to everyone so that nobody can work in it. Run as another user, nothing changes.
#pragma once

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class OtherUser {
 public:
  explicit OtherUser(const std::string& folder) {
    chmod(folder.c_str(), 0777);
    if (root) {
      setfsgid(kNobody);
      setfsuid(kNobody);
    }
  }
  ~OtherUser() {
    if (root) {
      setfsuid(0);
      setfsgid(0);
    }
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  static constexpr int kNobody = 65534;

 private:
  bool root = geteuid() == 0;
};
