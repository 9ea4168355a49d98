#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "platform/Fs.h"
#include "support/FakeClock.h"
#include "support/TestEngine.h"
#include "tools/common/ServiceLog.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

const std::regex kStamped("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z (.*)");

}  // namespace

// Without the engine, every layer's log lines reach the service's file, each under its time, and
// a second run adds to what the first left.
TEST(ServiceLog, TakesEveryLineWithoutTheEngineAndARestartAddsToIt) {
  ASSERT_EQ(kiv, nullptr);
  TempDir dir;
  const std::string path = dir.path() + "/service.log";
  for (int run = 0; run < 2; ++run) {
    ServiceLog log(path);
    ASSERT_TRUE(log.isOpen());
    KIV_LOG("run %d", run);
    Logger::logFrom("NetHost::service", "from the engine's code");
  }
  Logger::logFrom("Nobody::listens", "after the log is gone");
  const std::vector<std::string> lines = linesOf(readWhole(path));
  const char* expected[] = {"(): run 0", "NetHost::service(): from the engine's code", "(): run 1",
                            "NetHost::service(): from the engine's code"};
  ASSERT_EQ(lines.size(), 4u) << readWhole(path);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, kStamped)) << lines[i];
    EXPECT_NE(m[1].str().find(expected[i]), std::string::npos) << lines[i];
  }
}

TEST(ServiceLog, WithoutItsFileTheLinesGoToStandardError) {
  TempDir dir;
  testing::internal::CaptureStderr();
  {
    ServiceLog log(dir.path() + "/missing/folder/service.log");
    EXPECT_FALSE(log.isOpen());
    Logger::logFrom("Some::where", "still seen");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot open the log"), std::string::npos) << err;
  EXPECT_NE(err.find("Some::where(): still seen"), std::string::npos) << err;
}

// A line logged just before a fatal error is on disk when the process has ended, though the
// clock stands still and the buffer would otherwise keep it; so is the error itself.
TEST(ServiceLog, TheLinesBeforeAFatalErrorAreInTheFile) {
  TempDir dir;
  const std::string path = dir.path() + "/service.log";
  EXPECT_EXIT(
      {
        FakeClock clock;
        ServiceLog log(path);
        Logger::logFrom("Service::first", "goes at once");
        Logger::logFrom("Service::last", "the line before the end");
        KIV_ERROR("Out of %s.", "luck");
      },
      testing::ExitedWithCode(255), "Out of luck\\.");
  const std::string all = readWhole(path);
  EXPECT_NE(all.find("Service::last(): the line before the end\n"), std::string::npos) << all;
  EXPECT_NE(all.find("ErrorManager::error(): Error: Out of luck."), std::string::npos) << all;
  EXPECT_NE(all.find("ErrorManager::error(): Forced exit.\n"), std::string::npos) << all;
}

// Past its size the log moves to ".1", the older ones one number up and the oldest is dropped:
// a flood costs a bounded part of the disk, and what stays is the newest lines, in order, each
// whole. A restart counts what the file already holds.
TEST(ServiceLog, PastItsSizeTheLogMovesOnAndKeepsABoundedNumberOfOlderFiles) {
  TempDir dir;
  const std::string path = dir.path() + "/service.log";
  constexpr uint64_t kMax = 300;  // six lines of this test
  const int runs[] = {5, 3, 20};
  int total = 0;
  for (int lines : runs) {
    ServiceLog log(path, kMax, 2);
    for (int i = 0; i < lines; ++i) KIV_LOG("line %03d", total++);
    log.flush();
    for (const std::string& name : {path + ".2", path + ".1", path})
      EXPECT_LE(readWhole(name).size(), kMax) << name << " after line " << total;
  }
  ASSERT_FALSE(plat::fs::exists(path + ".3"));
  std::vector<std::string> kept;
  for (const std::string& name : {path + ".2", path + ".1", path}) {
    const std::string text = readWhole(name);
    EXPECT_FALSE(text.empty()) << name;
    for (const std::string& line : linesOf(text)) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, kStamped)) << name << ": " << line;
      kept.push_back(m[1].str());
    }
  }
  // The newest lines, none missing between the first kept and the last.
  ASSERT_FALSE(kept.empty());
  const size_t at = kept.front().find("line ");
  ASSERT_NE(at, std::string::npos) << kept.front();
  int expected = std::stoi(kept.front().substr(at + 5));
  EXPECT_GT(expected, 0);
  for (const std::string& line : kept) {
    EXPECT_NE(line.find(Kiv::format("line %03d", expected)), std::string::npos) << line;
    ++expected;
  }
  EXPECT_EQ(expected, total);
}
