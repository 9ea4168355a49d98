#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine/core/GameVersion.h"
#include "support/Poll.h"
#include "support/Process.h"

namespace {

// A folder that holds a copy of the game under a name of its own, so that the copies of one test
// are not confused with other programs.
struct Sandbox {
  Sandbox() {
    char tmpl[] = "/tmp/vq4run.XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

// The test process's id keeps the copies of a test apart from those of the same test run elsewhere.
const std::vector<std::string> kHeadless = {"PLAT_VIDEO=null", "PLAT_MSGBOX=log"};

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST(Startup, TheGameRunsItsFramesUntilClosedAndLeavesItsFiles) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornRunTest");
  Process game(exe, {}, box.dir, kHeadless);
  ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << game.wait(0.1).err;
  Process stopper(exe, {"-U3stop"}, box.dir, kHeadless);
  EXPECT_EQ(stopper.wait(kPatienceSeconds).exitCode, 0);
  ProcessResult r = game.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string log = readTextFile(box.dir + "/VQ4Yorn.log");
  EXPECT_EQ(log.rfind(std::string("Application: VQ4Yorn version ") + GAME_VERSION + "\r\n", 0), 0u);
  EXPECT_NE(log.find("Kiv::~Kiv(): Done. Clean exit.\r\n"), std::string::npos) << log;
  std::string cfg = readTextFile(box.dir + "/VQ4Yorn.cfg");
  EXPECT_NE(cfg.find("[Kiv]\r\n"), std::string::npos);
  EXPECT_NE(cfg.find("[Logger]\r\nlogFilename=VQ4Yorn.log\r\n"), std::string::npos);
}

// A second start on the folder of a running copy says which process runs there and how to close
// it, and ends without a window or a log of its own, under another letter case of the name too;
// that copy's stop request reaches the running one.
TEST(Startup, ASecondCopyOnTheSameDataFolderSaysWhichRunsAndEnds) {
  Sandbox box, elsewhere;
  std::string exe = copyExecutable(box.dir, "VQ4YornCopyTest");
  std::string other = copyExecutable(elsewhere.dir, "vq4yorncopytest");
  Process game(exe, {}, box.dir, kHeadless);
  ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds));
  const std::string log = readTextFile(box.dir + "/VQ4Yorn.log");
  for (const std::string& copy : {exe, other}) {
    ProcessResult r = Process(copy, {}, box.dir, kHeadless).wait(kPatienceSeconds);
    EXPECT_EQ(r.exitCode, 1) << copy;
    EXPECT_EQ(r.err, "CkivDX8frameworkApp::InitInstance(): VQ4Yorn is already running as process " +
                         std::to_string(game.pid()) + " on the data folder " + box.dir + "/; \"" +
                         std::filesystem::path(copy).filename().string() + " -U3stop\" closes it.\n");
  }
  EXPECT_EQ(readTextFile(box.dir + "/VQ4Yorn.log").substr(0, log.size()), log) << "the log stays the first's";
  EXPECT_TRUE(game.running());
  Process(other, {"-U3stop"}, box.dir, kHeadless).wait(kPatienceSeconds);
  EXPECT_EQ(game.wait(kPatienceSeconds).exitCode, 0);
}

// One copy a data folder: the player's copies on two folders play side by side, each stopped by a
// request from its own folder.
TEST(Startup, CopiesOnTwoDataFoldersRunSideBySide) {
  Sandbox first, second;
  std::string exe = copyExecutable(first.dir, "VQ4YornTwoFolders");
  copyExecutable(second.dir, "VQ4YornTwoFolders");  // the archive's link beside it
  Process one(exe, {}, first.dir, kHeadless);
  ASSERT_TRUE(waitForFile(first.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << one.wait(0.1).err;
  Process two(exe, {}, second.dir, kHeadless);
  ASSERT_TRUE(waitForFile(second.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << two.wait(0.1).err;
  EXPECT_EQ(Process(exe, {"-U3stop"}, second.dir, kHeadless).wait(kPatienceSeconds).exitCode, 0);
  EXPECT_EQ(two.wait(kPatienceSeconds).exitCode, 0);
  EXPECT_TRUE(one.running());
  EXPECT_EQ(Process(exe, {"-U3stop"}, first.dir, kHeadless).wait(kPatienceSeconds).exitCode, 0);
  EXPECT_EQ(one.wait(kPatienceSeconds).exitCode, 0);
}

// On a shared machine another user's copy of the game, under the same name and in that user's own
// folder, does not keep this user's start from running.
TEST(Startup, AnotherUsersCopyDoesNotStopAStart) {
  if (geteuid() != 0) GTEST_SKIP() << "starting a copy as another user needs root";
  Sandbox theirs, mine;
  std::string exe = copyExecutable(theirs.dir, "VQ4YornShared");
  copyExecutable(mine.dir, "VQ4YornShared");  // the archive's link beside it
  copyDataArchive(theirs.dir);                // the other user may not reach the build's folder
  using std::filesystem::perms;
  std::filesystem::permissions(theirs.dir, perms::all);
  std::filesystem::permissions(exe, perms::owner_all | perms::group_read | perms::group_exec |
                                        perms::others_read | perms::others_exec);
  Process other("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", exe}, theirs.dir,
                kHeadless);
  ASSERT_TRUE(waitForFile(theirs.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << other.wait(0.1).err;
  Process game(exe, {}, mine.dir, kHeadless);
  ASSERT_TRUE(waitForFile(mine.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << game.wait(0.1).err;
  EXPECT_EQ(kill(game.pid(), SIGTERM), 0);
  ProcessResult r = game.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(other.running());
  EXPECT_EQ(kill(other.pid(), SIGTERM), 0);
  EXPECT_EQ(other.wait(kPatienceSeconds).exitCode, 0);
}

// Copies under two names on one data folder would overwrite each other's settings and profiles, and
// the second would empty the first one's log: the second says so and ends before it opens its log.
// The folder's lock goes with its process, however that ends.
TEST(Startup, ASecondCopyUnderAnotherNameOnTheSameDataFolderSaysSoAndEnds) {
  Sandbox box;
  std::string one = copyExecutable(box.dir, "VQ4YornFolderOne");
  std::string two = copyExecutable(box.dir, "VQ4YornFolderTwo");
  Process first(one, {}, box.dir, kHeadless);
  ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << first.wait(0.1).err;
  const std::string log = readTextFile(box.dir + "/VQ4Yorn.log");
  ProcessResult r = Process(two, {}, box.dir, kHeadless).wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "CkivDX8frameworkApp::InitInstance(): Another copy of VQ4Yorn uses the data folder " +
                       box.dir + "/; this one ends.\n");
  EXPECT_EQ(readTextFile(box.dir + "/VQ4Yorn.log").substr(0, log.size()), log);
  EXPECT_TRUE(first.running());

  ASSERT_EQ(kill(first.pid(), SIGKILL), 0);
  first.wait(kPatienceSeconds);
  std::filesystem::remove(box.dir + "/VQ4Yorn.log");
  Process second(two, {}, box.dir, kHeadless);
  ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << second.wait(0.1).err;
  EXPECT_EQ(kill(second.pid(), SIGTERM), 0);
  r = second.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
}

// A copy that has ended but that its parent has not reaped yet (common where the first process of a
// container never reaps) is no running copy.
TEST(Startup, AnEndedButUnreapedCopyDoesNotStopTheNextStart) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornZombieTest");
  Process ended(exe, {"-U3stop"}, box.dir, kHeadless);  // nothing to stop: it ends at once
  ASSERT_TRUE(ended.waitUntilEndedUnreaped(kPatienceSeconds));
  Process game(exe, {}, box.dir, kHeadless);
  ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << game.wait(0.1).err;
  EXPECT_EQ(Process(exe, {"-U3stop"}, box.dir, kHeadless).wait(kPatienceSeconds).exitCode, 0);
  EXPECT_EQ(game.wait(kPatienceSeconds).exitCode, 0);
  EXPECT_EQ(ended.wait(1).exitCode, 0);
}

TEST(Startup, StopRequestAnywhereOnTheCommandLineClosesTheRunningCopy) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornStopTest");
  Process game(exe, {}, box.dir, kHeadless);
  ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds));
  auto start = std::chrono::steady_clock::now();
  Process stopper(exe, {"first", "x-U3stopy"}, box.dir, kHeadless);
  EXPECT_EQ(stopper.wait(kPatienceSeconds).exitCode, 0);
  EXPECT_GE(secondsSince(start), 1.9);  // it waits for the running copy to close
  EXPECT_EQ(game.wait(kPatienceSeconds).exitCode, 0);
}

// Copies under other names (as concurrent tests run them) each hear only their own stop requests.
TEST(Startup, AStopRequestReachesOnlyTheCopyOfItsOwnName) {
  Sandbox first, second;
  std::string one = copyExecutable(first.dir, "VQ4YornStopOne");
  std::string two = copyExecutable(second.dir, "VQ4YornStopTwo");
  Process gameOne(one, {}, first.dir, kHeadless);
  ASSERT_TRUE(waitForFile(first.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds));
  Process gameTwo(two, {}, second.dir, kHeadless);
  ASSERT_TRUE(waitForFile(second.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds));
  EXPECT_EQ(Process(two, {"-U3stop"}, second.dir, kHeadless).wait(kPatienceSeconds).exitCode, 0);
  EXPECT_EQ(gameTwo.wait(kPatienceSeconds).exitCode, 0);
  EXPECT_TRUE(gameOne.running());
  EXPECT_EQ(Process(one, {"-U3stop"}, first.dir, kHeadless).wait(kPatienceSeconds).exitCode, 0);
  EXPECT_EQ(gameOne.wait(kPatienceSeconds).exitCode, 0);
}

// Told apart by what it does, not by how long it takes: the system call tracer lists its sleeps,
// where a wait for a copy to close would be one of seconds.
TEST(Startup, StopRequestWithNothingRunningEndsAtOnce) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornLoneStop");
  const std::string sleeps = box.dir + "/sleeps.txt";
  // The sanitiser's leak check cannot run under a tracer; the stops that run untraced have it.
  const char* sanitiser = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> env = kHeadless;
  env.push_back(std::string("ASAN_OPTIONS=") + (sanitiser != nullptr ? sanitiser : "") + ":detect_leaks=0");
  Process stopper("/usr/bin/strace",
                  {"-f", "-qq", "-e", "trace=nanosleep,clock_nanosleep", "-o", sleeps, exe, "-U3stop"},
                  box.dir, env);
  ProcessResult r = stopper.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string trace = readTextFile(sleeps);
  EXPECT_FALSE(std::regex_search(trace, std::regex("tv_sec=[1-9]"))) << trace;
  EXPECT_FALSE(std::filesystem::exists(box.dir + "/VQ4Yorn.log"));
}

// The box comes at the first start of a data folder without a sound device; later starts say it
// in the log alone.
TEST(Startup, WithoutASoundDeviceTheGameRunsSilentAndSaysSoInABoxOnce) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornSilentTest");
  std::vector<std::string> env = kHeadless;
  env.push_back("SDL_AUDIODRIVER=nosuchdriver");  // no output opens
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "the first start" : "the next");
    std::filesystem::remove(box.dir + "/VQ4Yorn.log");
    Process game(exe, {}, box.dir, env);
    ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
        << game.wait(0.1).err;
    Process(exe, {"-U3stop"}, box.dir, kHeadless).wait(kPatienceSeconds);
    ProcessResult r = game.wait(kPatienceSeconds);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              first ? "Error: Could not initialize any audio devices. Continuing without sound.\n" : "");
    std::string log = readTextFile(box.dir + "/VQ4Yorn.log");
    size_t at = 0;
    for (const char* line :
         {"KivAudio::KivAudio(): Attempting to initialize device -1...\r\n",
          "KivAudio::KivAudio(): ... failed with 'BASS_ERROR_DRIVER'\r\n",
          "KivAudio::KivAudio(): Could not initialize any audio devices. Continuing without sound.\r\n",
          "KivAudio::KivAudio(): Attempting to initialize device 0 (mute)...\r\n",
          "CkivDX8frameworkApp::OnIdle(): Entering game loop.\r\n", "Kiv::~Kiv(): 3...\r\n",
          "Kiv::~Kiv(): Done. Clean exit.\r\n"}) {
      at = log.find(line, at);
      EXPECT_NE(at, std::string::npos) << line << log;
      if (at == std::string::npos) break;
    }
    EXPECT_NE(readTextFile(box.dir + "/VQ4Yorn.cfg").find("bNoDeviceShown=Yes\r\n"), std::string::npos);
  }
}

// A configured frame period of a second once made the start-up take a second for each of its
// resources, minutes in all, with a termination signal waiting for it to end.
TEST(Startup, ATerminationSignalEndsTheLoadingAtOnceWhateverTheFramePeriod) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornSlowFrames");
  {
    std::ofstream cfg(box.dir + "/VQ4Yorn.cfg", std::ios::binary);
    cfg << "[Kiv]\r\nframeRate=1\r\n[ResourceManager]\r\ntotalLoaded=400\r\n";
  }
  Process game(exe, {}, box.dir, kHeadless);
  ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Loading resources...", 20)) << game.wait(0.1).err;
  ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
  ProcessResult r = game.wait(15);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = readTextFile(box.dir + "/VQ4Yorn.log");
  EXPECT_NE(log.find("Global::loadStuff(): Close requested: loading abandoned.\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Kiv::~Kiv(): Done. Clean exit.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Entering game loop."), std::string::npos);
  EXPECT_NE(readTextFile(box.dir + "/VQ4Yorn.cfg").find("totalLoaded=400\r\n"), std::string::npos)
      << "a count cut short is no total for the next start's bar";
}

// An option the game does not know is named on standard error and in the log, and the game runs.
TEST(Startup, AnUnknownOptionIsNamedAndTheGameRunsAllTheSame) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornBogus");
  Process game(exe, {"--bogus"}, box.dir, kHeadless);
  ASSERT_TRUE(waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds))
      << game.wait(0.1).err;
  EXPECT_EQ(kill(game.pid(), SIGTERM), 0);
  ProcessResult r = game.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0);
  const std::string line = "CkivDX8frameworkApp::InitInstance(): Unknown option '--bogus' is ignored; " +
                           std::filesystem::path(exe).filename().string() + " --help lists the options.";
  EXPECT_EQ(r.err, line + "\n");
  const std::string log = readTextFile(box.dir + "/VQ4Yorn.log");
  EXPECT_NE(log.find("\r\n" + line + "\r\n"), std::string::npos) << log;
}

// Without its archive, or with one cut short, the game is not set up: one message names where it
// looked and what to do, the start ends with code 1, and no crash files are left for the next
// start to offer as a crash report.
TEST(Startup, AMissingOrTruncatedArchiveIsASetupMistakeNotACrash) {
  const std::string fix =
      "\nTo play, run \"make play\" in the game's source tree, start the game in the folder that holds "
      "VQ4Yorn.dat, or install the game's package.\n";
  for (bool truncated : {false, true}) {
    SCOPED_TRACE(truncated ? "truncated" : "missing");
    Sandbox box;
    std::string exe = copyExecutable(box.dir, "VQ4YornNoArchive");
    std::filesystem::remove(box.dir + "/VQ4Yorn.dat");
    if (truncated) {
      std::filesystem::copy_file(VQ4_DATA_ARCHIVE, box.dir + "/VQ4Yorn.dat");
      std::filesystem::resize_file(box.dir + "/VQ4Yorn.dat",
                                   std::filesystem::file_size(VQ4_DATA_ARCHIVE) / 2);
    }
    ProcessResult r = Process(exe, {}, box.dir, kHeadless).wait(kPatienceSeconds);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string head = "The game's data archive " + box.dir + "/VQ4Yorn.dat ";
    ASSERT_EQ(r.err.rfind(head, 0), 0u) << r.err;
    if (truncated)
      EXPECT_TRUE(std::regex_match(r.err.substr(head.size()),
                                   std::regex("is damaged: entry '[^']+' lies outside the file\\.\n[^]*")))
          << r.err;
    else
      EXPECT_EQ(r.err.substr(head.size()), "does not exist." + fix);
    EXPECT_EQ(r.err.substr(r.err.size() - fix.size()), fix);
    for (const char* crash : {"crash.VQ4Yorn.log", "crash.VQ4Yorn.jpg", "crash.VQ4Yorn.net"})
      EXPECT_FALSE(std::filesystem::exists(box.dir + "/" + crash)) << crash;
  }
}
