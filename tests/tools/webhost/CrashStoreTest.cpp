#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEngine.h"
#include "tools/webhost/CrashStore.h"
#include "tools/webhost/Database.h"

namespace {

// A store of its own in a temporary folder, its index in memory.
struct Store {
  explicit Store(CrashStore::Limits limits = {10}) : store(database, folder, limits) {}
  CrashStore::Result keep(const std::vector<std::pair<std::string, std::string>>& files,
                          int64_t received = 1000) {
    return store.keep(files, received, &number, &error);
  }
  std::vector<int64_t> numbers() {
    std::vector<int64_t> out;
    for (const CrashStore::Report& r : store.list()) out.push_back(r.number);
    return out;
  }
  bool has(const std::string& name) const { return std::filesystem::exists(folder + "/" + name); }

  TempDir dir;
  Database database{":memory:"};
  const std::string folder = dir.path() + "/crashes";
  CrashStore store;
  int64_t number = 0;
  std::string error;
};

TEST(CrashStore, RemovesReportsByNumberByDateAndAllWithTheirFiles) {
  Store s;
  for (int64_t received : {1000, 2000, 3000, 4000})
    ASSERT_EQ(s.keep({{"crashLog", "log"}, {"crashNetTraffic", "net"}}, received), CrashStore::Result::KEPT);
  EXPECT_TRUE(s.store.remove(2));
  EXPECT_FALSE(s.store.remove(2));
  EXPECT_FALSE(s.has("2.log"));
  EXPECT_EQ(s.store.removeBefore(3000), 1);  // 1; 3 was received at the time itself
  EXPECT_EQ(s.numbers(), (std::vector<int64_t>{3, 4}));
  EXPECT_FALSE(s.has("1.net"));
  EXPECT_TRUE(s.has("3.net"));
  EXPECT_EQ(s.store.removeAll(), 2);
  EXPECT_TRUE(s.store.list().empty());
  EXPECT_TRUE(std::filesystem::is_empty(s.folder));
  // Numbers are never given twice.
  ASSERT_EQ(s.keep({{"crashLog", "log"}}, 5000), CrashStore::Result::KEPT);
  EXPECT_EQ(s.number, 5);
}

// A report whose files could not all be written leaves nothing, and its number stays used: the
// next report never shares a number (and so a file name) with what the first try may have left.
TEST(CrashStore, AReportThatIsNotKeptLeavesNoFileAndItsNumberUsed) {
  Store s;
  // A folder where the screenshot's file would go: that file cannot be written.
  std::filesystem::create_directory(s.folder + "/1.jpg");
  EXPECT_EQ(s.keep({{"crashLog", "log"}, {"crashScreenshot", "shot"}}), CrashStore::Result::FAILED);
  EXPECT_NE(s.error.find(s.folder + "/1.jpg"), std::string::npos) << s.error;
  EXPECT_FALSE(s.has("1.log"));
  EXPECT_TRUE(s.store.list().empty());
  ASSERT_EQ(s.keep({{"crashLog", "log"}}), CrashStore::Result::KEPT);
  EXPECT_EQ(s.number, 2);
}

TEST(CrashStore, RemovesTheFilesThatNoReportNames) {
  Store s;
  ASSERT_EQ(s.keep({{"crashLog", "log"}, {"crashNetTraffic", "net"}}), CrashStore::Result::KEPT);
  for (const char* left : {"1.jpg", "2.log", "2.log.tmp4242", "1.net.tmp77"})
    writeBytes(s.folder + "/" + left, {'x'});
  std::filesystem::create_directory(s.folder + "/kept");
  EXPECT_EQ(s.store.removeStrays(), 4);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(s.folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.log", "1.net", "kept"}));
  EXPECT_EQ(s.store.removeStrays(), 0);
}

TEST(CrashStore, HoldsAtMostItsBytes) {
  Store s({10, 100});
  ASSERT_EQ(s.keep({{"crashLog", std::string(40, 'l')}, {"crashNetTraffic", std::string(20, 'n')}}),
            CrashStore::Result::KEPT);
  EXPECT_EQ(s.store.bytes(), 60);
  EXPECT_FALSE(s.store.full(40));
  EXPECT_TRUE(s.store.full(41));
  EXPECT_EQ(s.keep({{"crashLog", std::string(41, 'l')}}), CrashStore::Result::FULL);
  EXPECT_EQ(s.keep({{"crashLog", std::string(40, 'l')}}), CrashStore::Result::KEPT);
  EXPECT_TRUE(s.store.full());
}

TEST(CrashStore, AFolderThatCannotBeMadeIsAnErrorOfItsOwn) {
  TempDir dir;
  Database database(":memory:");
  const std::string file = dir.path() + "/file";
  writeBytes(file, {'x'});
  try {
    CrashStore store(database, file + "/crashes", {10});
    ADD_FAILURE() << "made a folder inside a file";
  } catch (const CrashStore::Error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot make the folder " + file + "/crashes"), std::string::npos)
        << e.what();
  }
}

}  // namespace
