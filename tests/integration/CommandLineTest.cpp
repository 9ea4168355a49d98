// What the game's command line prints and ends with, before any window or file: --help and
// --version from a shell without a display, in a folder that stays as it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/Process.h"

namespace {

struct Printed {
  int code = -1;
  std::string out;
};

// The program in the folder with no display and no back end chosen, its standard output read; a
// run that does not end within the time is killed and fails.
Printed runIn(const std::string& folder, const std::string& command) {
  Printed p;
  const std::string shell = "cd '" + folder +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u PLAT_VIDEO U3_APP_DATA_PATH='" +
                            folder + "/data' timeout -s KILL 60 " + command + " 2>/dev/null";
  FILE* pipe = popen(shell.c_str(), "r");
  if (pipe == nullptr) return p;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) p.out.append(buffer, n);
  const int status = pclose(pipe);
  p.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return p;
}

}  // namespace

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutAWindowOrAFile) {
  char name[] = "/tmp/vq4args.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string folder = name;
  const std::string exe = copyExecutable(folder, "VQ4YornArgsTest");
  struct Case {
    const char* argument;
    std::vector<std::string> printed;
  } cases[] = {
      {"--help",
       {"Usage: ", "--help", "--version", "-U3stop", "XDG_DATA_HOME",
        "This run's data folder: " + folder + "/data/\n"}},
      {"-h", {"Usage: "}},
      {"--version", {"VQ4Yorn 3.20\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const Printed p = runIn(folder, "'" + exe + "' " + c.argument);
    EXPECT_EQ(p.code, 0) << p.out;
    for (const std::string& text : c.printed) EXPECT_NE(p.out.find(text), std::string::npos) << p.out;
    // Only the copy of the game and the archive's link: no log, no settings, no lock.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      ++entries;
      EXPECT_TRUE(e.path() == exe || e.path().filename() == "VQ4Yorn.dat") << e.path();
    }
    EXPECT_LE(entries, 2);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
