#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEngine.h"
#include "tools/webhost/CrashStore.h"
#include "tools/webhost/Database.h"

namespace {

std::vector<int64_t> numbers(CrashStore& store) {
  std::vector<int64_t> out;
  for (const CrashStore::Report& r : store.list()) out.push_back(r.number);
  return out;
}

TEST(CrashStore, RemovesReportsByNumberByDateAndAllWithTheirFiles) {
  TempDir dir;
  Database database(":memory:");
  CrashStore store(database, dir.path() + "/crashes", 10);
  int64_t number = 0;
  std::string error;
  for (int64_t received : {1000, 2000, 3000, 4000})
    ASSERT_EQ(store.keep({{"crashLog", "log"}, {"crashNetTraffic", "net"}}, received, &number, &error),
              CrashStore::Result::KEPT);
  EXPECT_TRUE(store.remove(2));
  EXPECT_FALSE(store.remove(2));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/crashes/2.log"));
  EXPECT_EQ(store.removeBefore(3000), 1);  // 1; 3 was received at the time itself
  EXPECT_EQ(numbers(store), (std::vector<int64_t>{3, 4}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/crashes/1.net"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/crashes/3.net"));
  EXPECT_EQ(store.removeAll(), 2);
  EXPECT_TRUE(store.list().empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/crashes"));
  // Numbers are never given twice.
  ASSERT_EQ(store.keep({{"crashLog", "log"}}, 5000, &number, &error), CrashStore::Result::KEPT);
  EXPECT_EQ(number, 5);
}

TEST(CrashStore, AFolderThatCannotBeMadeIsAnErrorOfItsOwn) {
  TempDir dir;
  Database database(":memory:");
  const std::string file = dir.path() + "/file";
  writeBytes(file, {'x'});
  try {
    CrashStore store(database, file + "/crashes", 10);
    ADD_FAILURE() << "made a folder inside a file";
  } catch (const CrashStore::Error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot make the folder " + file + "/crashes"), std::string::npos)
        << e.what();
  }
}

}  // namespace
