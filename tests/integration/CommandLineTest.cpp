// What the game's command line prints and ends with, before any window or file: --help and
// --version from a shell without a display, in a folder that stays as it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/GameVersion.h"
#include "support/Process.h"

namespace {

// The program in the folder with no display and no back end chosen, its standard output read; a
// run that does not end within the time is killed and fails.
ShellRun runIn(const std::string& folder, const std::string& command) {
  return runShell("cd '" + folder +
                  "' && env -u DISPLAY -u WAYLAND_DISPLAY -u PLAT_VIDEO U3_APP_DATA_PATH='" + folder +
                  "/data' timeout -s KILL 60 " + command + " 2>/dev/null");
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
      {"--version", {std::string("VQ4Yorn ") + GAME_VERSION + "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const ShellRun p = runIn(folder, "'" + exe + "' " + c.argument);
    EXPECT_EQ(p.code, 0) << p.output;
    for (const std::string& text : c.printed) EXPECT_NE(p.output.find(text), std::string::npos) << p.output;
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
