#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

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

TEST(Sys, OnlyWebAndFileAddressesAreOpened) {
  for (const char* refused : {"javascript:alert(1)", "mailto:x@y", "C:\\readme.htm", "ftp://host/x"})
    EXPECT_FALSE(plat::sys::openUrl(refused)) << refused;
}

TEST(Sys, ThisProcessIsCountedByItsOwnName) {
  bool ok = false;
  int n = plat::sys::countProcessesNamed(plat::sys::exeBaseName(), &ok);
  EXPECT_TRUE(ok);
  EXPECT_GE(n, 1);
  EXPECT_EQ(plat::sys::countProcessesNamed("no-such-program-here", &ok), 0);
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
  EXPECT_EQ(plat::sys::countProcessesNamed(name, &ok), 1);
  EXPECT_TRUE(ok);

  kill(child, SIGKILL);
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);  // stays a zombie
  EXPECT_EQ(plat::sys::countProcessesNamed(name, &ok), 0);
  EXPECT_TRUE(ok);
  waitpid(child, nullptr, 0);
}
