#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Sys.h"
#include "support/TestEngine.h"

TEST(Sys, TheOldRuntimesRandomSequence) {
  plat::sys::crtSrand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int e : expected) EXPECT_EQ(plat::sys::crtRand(), e);
  plat::sys::crtSrand(12345);
  for (int i = 0; i < 1000; ++i) {
    int r = plat::sys::crtRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST(Sys, Windows1252BecomesUtf8) {
  EXPECT_EQ(plat::sys::from1252ToUtf8("abc"), "abc");
  EXPECT_EQ(plat::sys::from1252ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(plat::sys::from1252ToUtf8("\x99"), "\xE2\x84\xA2");  // the trademark sign
  EXPECT_EQ(plat::sys::from1252ToUtf8("\x80"), "\xE2\x82\xAC");
  EXPECT_EQ(plat::sys::from1252ToUtf8("\x81"), "?");
}

// The system's UTF-8 into the game's code page: what it holds becomes its byte, the rest the given
// stand-in or nothing; a malformed sequence is one unknown character, never a read past the end.
TEST(Sys, Utf8BecomesWindows1252) {
  const struct {
    const char* utf8;
    const char* stand;  // with '?' for what the code page lacks
    const char* bare;   // with nothing
  } cases[] = {
      {"plain", "plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC"
       "5 \xC5\x92uvre",
       "caf\xE9 \x80"
       "5 \x8Cuvre",
       "caf\xE9 \x80"
       "5 \x8Cuvre"},
      {"\xE6\x97\xA5\xF0\x9F\x99\x82x", "??x", "x"},
      {"\xC3", "?", ""},  // cut short
      {"\xC0\xAF"
       "a",
       "??a", "a"},  // an overlong slash
      {"\xED\xA0\x80"
       "b",
       "???b", "b"},  // a surrogate
      {"\x80\xBF"
       "c",
       "??c", "c"},                      // lone continuation bytes
      {"\xF4\x90\x80\x80", "????", ""},  // past U+10FFFF
      {"\xC2\x81", "?", ""},             // U+0081: no character of the code page
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::sys::utf8To1252(c.utf8), c.stand) << c.utf8;
    EXPECT_EQ(plat::sys::utf8To1252(c.utf8, 0), c.bare) << c.utf8;
  }
  EXPECT_EQ(plat::sys::utf8To1252(plat::sys::from1252ToUtf8("\xE9\x80\x9F\xFF")), "\xE9\x80\x9F\xFF");
}

TEST(Sys, OnlyWebAndFileAddressesAreOpened) {
  for (const char* refused : {"javascript:alert(1)", "mailto:x@y", "C:\\readme.htm", "ftp://host/x"})
    EXPECT_FALSE(plat::sys::openUrl(refused)) << refused;
}

// The documentation ships beside the executable, wherever the game was started from.
TEST(Sys, ALocalPageIsAFileBesideTheExecutable) {
  const std::string exe = plat::sys::exePath();
  const std::string beside = "file://" + exe.substr(0, exe.find_last_of('/') + 1) + "readme.htm";
  EXPECT_EQ(plat::sys::browserUrl("./readme.htm"), beside);
  EXPECT_EQ(plat::sys::browserUrl("readme.htm"), beside);
  EXPECT_EQ(plat::sys::browserUrl("/usr/share/doc/x.htm"), "file:///usr/share/doc/x.htm");
  EXPECT_EQ(plat::sys::browserUrl("https://example.org/vq4/onlinehelp.php"),
            "https://example.org/vq4/onlinehelp.php");
  EXPECT_EQ(plat::sys::browserUrl("mailto:x@y"), "");
}

// The opener gets the address as its one argument, never through a shell; started from another
// folder, a local page is still the one beside the executable.
TEST(Sys, TheOpenerGetsTheAddressAsOneArgument) {
  TempDir bin, elsewhere;
  const std::string record = bin.path() + "/args";
  {
    std::ofstream script(bin.path() + "/xdg-open");
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << record << ".part\"\nmv \"" << record
           << ".part\" \"" << record << "\"\n";
  }
  std::filesystem::permissions(bin.path() + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = plat::sys::getEnv("PATH");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
  unsetenv("PLAT_BROWSER");  // the real opener, which this test stands in for
  auto opened = [&](const std::string& page) {
    std::filesystem::remove(record);
    EXPECT_TRUE(plat::sys::openUrl(page));
    for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i) usleep(10000);
    return readWhole(record);
  };
  const std::string tricky = "http://example.org/a?b=1&c=$(touch pwned);d 'e'";
  EXPECT_EQ(opened(tricky), "1\n" + tricky + "\n");
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "/pwned"));
  const std::string exe = plat::sys::exePath();
  EXPECT_EQ(opened("./readme.htm"), "1\nfile://" + exe.substr(0, exe.find_last_of('/') + 1) + "readme.htm\n");
  setenv("PLAT_BROWSER", "log", 1);
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_EQ(chdir(cwd), 0);
}

// For tests (the unit tests run so): the page goes to standard error and no browser starts.
TEST(Sys, WithTheBrowserLoggedAPageIsWrittenNotOpened) {
  setenv("PLAT_BROWSER", "log", 1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(plat::sys::openUrl("https://example.org/vq4/highscoretable.php"));
  EXPECT_FALSE(plat::sys::openUrl("javascript:alert(1)"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Browser: https://example.org/vq4/highscoretable.php\n");
}

TEST(Sys, ThisProcessIsListedByItsOwnNameAndUser) {
  bool ok = false;
  const std::vector<int> mine = plat::sys::processesNamed(plat::sys::exeBaseName(), geteuid(), &ok);
  EXPECT_TRUE(ok);
  EXPECT_NE(std::find(mine.begin(), mine.end(), getpid()), mine.end());
  const std::vector<int> others = plat::sys::processesNamed(plat::sys::exeBaseName(), geteuid() + 1, &ok);
  EXPECT_EQ(std::find(others.begin(), others.end(), getpid()), others.end());
  EXPECT_TRUE(plat::sys::processesNamed("no-such-program-here", geteuid(), &ok).empty());
}

// Only the user's own processes of the name count, the name compared without case; where only the
// system's command name shows, its first 15 characters.
TEST(Sys, ProcessesOfAnotherUserOrNameAreNotTheOnesNamed) {
  const std::vector<plat::sys::ProcessEntry> list = {
      {101, 1000, "VQ4Yorn", false},         {102, 1001, "VQ4Yorn", false},
      {103, 1000, "vq4yorn", false},         {104, 1000, "VQ4YornOther", false},
      {105, 1000, "VQ4YornWithALon", true},  {106, 1000, "VQ4YornWithALongName", false},
      {107, 1000, "VQ4YornWithALon", false},
  };
  plat::sys::setProcessListForTests(&list);
  bool ok = false;
  EXPECT_EQ(plat::sys::processesNamed("VQ4Yorn", 1000, &ok), (std::vector<int>{101, 103}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(plat::sys::processesNamed("VQ4Yorn", 1001, &ok), (std::vector<int>{102}));
  EXPECT_EQ(plat::sys::processesNamed("VQ4YornWithALongName", 1000, &ok), (std::vector<int>{105, 106}));
  plat::sys::setProcessListForTests(nullptr);
}

TEST(Sys, ATerminationSignalIsACloseRequestWhileTheWindowListens) {
  plat::sys::listenForCloseRequests("VQ4YornSignalTest");
  EXPECT_FALSE(plat::sys::takeCloseRequest());
  ASSERT_EQ(raise(SIGTERM), 0);  // handled: the process goes on
  EXPECT_TRUE(plat::sys::takeCloseRequest());
  EXPECT_FALSE(plat::sys::takeCloseRequest());  // once per signal
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_TRUE(plat::sys::takeCloseRequest());
  plat::sys::stopListeningForCloseRequests();
  EXPECT_EQ(signal(SIGTERM, SIG_DFL), SIG_DFL);  // the default action is back
}

// A stop request reaches the copy that uses the requester's data folder, and only that one.
TEST(Sys, ACloseRequestReachesTheCopyOfTheSameDataFolderOnly) {
  TempDir mine, other;
  setenv("U3_APP_DATA_PATH", mine.path().c_str(), 1);
  plat::sys::listenForCloseRequests("VQ4YornCloseTest");
  setenv("U3_APP_DATA_PATH", other.path().c_str(), 1);
  EXPECT_FALSE(plat::sys::requestCloseOfWindowTitled("VQ4YornCloseTest"));
  setenv("U3_APP_DATA_PATH", mine.path().c_str(), 1);
  EXPECT_TRUE(plat::sys::requestCloseOfWindowTitled("VQ4YornCloseTest"));
  EXPECT_TRUE(plat::sys::takeCloseRequest());
  plat::sys::stopListeningForCloseRequests();
  unsetenv("U3_APP_DATA_PATH");
}

// A copy that has exited but is not reaped yet (a zombie) no longer counts as running.
TEST(Sys, AnExitedUnreapedProcessIsNotCounted) {
  TempDir dir;
  const std::string name = "vq4zombie" + std::to_string(getpid());
  const std::string exe = dir.path() + "/" + name;
  std::filesystem::copy_file("/bin/sleep", exe);
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(exe.c_str(), name.c_str(), "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  char byte;
  EXPECT_EQ(read(ready[0], &byte, 1), 0);  // the end closes at the exec
  close(ready[0]);
  bool ok = false;
  EXPECT_EQ(plat::sys::processesNamed(name, geteuid(), &ok), (std::vector<int>{child}));
  EXPECT_TRUE(ok);

  kill(child, SIGKILL);
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);  // stays a zombie
  EXPECT_TRUE(plat::sys::processesNamed(name, geteuid(), &ok).empty());
  EXPECT_TRUE(ok);
  waitpid(child, nullptr, 0);
}
