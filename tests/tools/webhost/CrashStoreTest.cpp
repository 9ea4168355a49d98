#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Fs.h"
#include "support/TestEngine.h"
#include "tools/webhost/CrashStore.h"
#include "tools/webhost/Database.h"

namespace {

// A store of its own in a temporary folder, its index in memory.
struct Store {
  explicit Store(CrashStore::Limits limits = {10}) : store(database, folder, limits) {}
  CrashStore::Result keep(const std::vector<std::pair<std::string, std::string>>& files,
                          int64_t received = 1000, const std::string& sender = "198.51.100.1") {
    return store.keep(files, sender, received, &number, &error, &replaced);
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
  CrashStore::Replaced replaced;
  std::string error;
};

// The file writer's rename fails for the files whose names end so, as on a full disk.
class FailingRename {
 public:
  explicit FailingRename(const char* ending) {
    failing = ending;
    plat::fs::setBeforeRenameHookForTests([](const std::string& temporary) {
      return temporary.find(failing) != std::string::npos ? ENOSPC : 0;
    });
  }
  ~FailingRename() { plat::fs::setBeforeRenameHookForTests(nullptr); }

 private:
  static inline const char* failing = "";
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

// A report whose files could not all be written leaves nothing, no file that the index does not name,
// and its number stays used: the next report never shares a number (and so a file name) with what
// the first try may have left.
TEST(CrashStore, AReportThatIsNotKeptLeavesNoFileAndItsNumberUsed) {
  for (const bool folderInTheWay : {true, false}) {
    SCOPED_TRACE(folderInTheWay ? "a folder where the screenshot's file goes"
                                : "the disk full at its rename");
    Store s;
    std::unique_ptr<FailingRename> full;
    if (folderInTheWay)
      std::filesystem::create_directory(s.folder + "/1.jpg");
    else
      full = std::make_unique<FailingRename>("1.jpg");
    EXPECT_EQ(s.keep({{"crashLog", "log"}, {"crashScreenshot", "shot"}}), CrashStore::Result::FAILED);
    EXPECT_NE(s.error.find(s.folder + "/1.jpg"), std::string::npos) << s.error;
    full.reset();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(s.folder))
      if (!entry.is_directory()) left.push_back(entry.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_TRUE(s.store.list().empty());
    ASSERT_EQ(s.keep({{"crashLog", "log"}}), CrashStore::Result::KEPT);
    EXPECT_EQ(s.number, 2);
  }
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

// A full store: a report takes the place of the oldest report of the sender that holds the most
// (the oldest report first among senders that hold as many), only while that sender holds at least
// what the newcomer would with it.
TEST(CrashStore, AFullStoreGivesThePlaceOfTheOldestReportOfTheSenderThatHoldsTheMost) {
  Store s({4});
  for (const char* sender : {"a", "a", "a", "b"})
    ASSERT_EQ(s.keep({{"crashLog", "log"}}, 1000, sender), CrashStore::Result::KEPT);
  const struct {
    const char* sender;
    CrashStore::Result result;
    std::vector<int64_t> numbers;  // kept after it
  } steps[] = {
      {"c", CrashStore::Result::KEPT, {2, 3, 4, 5}},  // a holds 3
      {"b", CrashStore::Result::KEPT, {3, 4, 5, 6}},  // a holds 2, b 1
      {"a", CrashStore::Result::KEPT, {3, 5, 6, 7}},  // b holds 2, a 1
      {"c", CrashStore::Result::KEPT, {5, 6, 7, 8}},  // a holds 2: 3 and 7
      {"d", CrashStore::Result::KEPT, {6, 7, 8, 9}},  // c holds 2: 5 and 8
      {"b", CrashStore::Result::FULL, {6, 7, 8, 9}},  // every sender holds one
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.sender) + " after " + std::to_string(s.numbers().back()));
    EXPECT_EQ(s.keep({{"crashLog", "log"}}, 1000, step.sender), step.result);
    EXPECT_EQ(s.numbers(), step.numbers);
  }
  EXPECT_EQ(s.store.admits(3, "a"), CrashStore::Result::FULL);
  EXPECT_EQ(s.store.admits(3, "e"), CrashStore::Result::KEPT);
  EXPECT_EQ(s.store.senders(), 4);
  for (int64_t gone : {1, 2, 3, 4, 5}) EXPECT_FALSE(s.has(std::to_string(gone) + ".log")) << gone;
  EXPECT_TRUE(s.has("9.log"));
}

// Past the bound of bytes, as many of the oldest reports go as the newcomer's bytes need; a report
// whose files cannot be written leaves every one of them, files and all.
TEST(CrashStore, AReportTakesThePlacesItsBytesNeedAndAFailedOneTakesNone) {
  Store s({10, 100});
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(s.keep({{"crashLog", std::string(30, 'l')}}, 1000, "a"), CrashStore::Result::KEPT);
  std::filesystem::create_directory(s.folder + "/4.jpg");
  const std::vector<std::pair<std::string, std::string>> report = {{"crashLog", std::string(25, 'l')},
                                                                   {"crashScreenshot", std::string(25, 's')}};
  EXPECT_EQ(s.keep(report, 1000, "d"), CrashStore::Result::FAILED);
  EXPECT_EQ(s.numbers(), (std::vector<int64_t>{1, 2, 3}));
  for (const char* kept : {"1.log", "2.log", "3.log"}) EXPECT_TRUE(s.has(kept)) << kept;
  ASSERT_EQ(s.keep(report, 1000, "d"), CrashStore::Result::KEPT);
  EXPECT_EQ(s.replaced.reports, 2);
  EXPECT_EQ(s.replaced.senders, 1);
  EXPECT_EQ(s.numbers(), (std::vector<int64_t>{3, 5}));
  EXPECT_EQ(s.store.bytes(), 80);
  EXPECT_FALSE(s.has("1.log"));
  EXPECT_FALSE(s.has("2.log"));
  // More than the store's bytes: no place is enough.
  EXPECT_EQ(s.store.admits(101, "e"), CrashStore::Result::TOO_LARGE);
  EXPECT_EQ(s.keep({{"crashLog", std::string(101, 'l')}}, 1000, "e"), CrashStore::Result::TOO_LARGE);
}

// Senders are weighed by the larger of their shares of the two bounds, reports and bytes, the
// newcomer with its report: one that holds one large report gives way before one of two small ones,
// and none gives way to a newcomer that would weigh more than it does.
TEST(CrashStore, AFullStoreWeighsSendersByTheirBytesAsWellAsTheirReports) {
  Store s({4, 100});
  ASSERT_EQ(s.keep({{"crashLog", std::string(60, 'l')}}, 1000, "a"), CrashStore::Result::KEPT);
  for (const char* sender : {"b", "b", "c"})
    ASSERT_EQ(s.keep({{"crashLog", std::string(10, 'l')}}, 1000, sender), CrashStore::Result::KEPT);
  // Full by its reports: a's 60 bytes of the 100 weigh more than b's two reports of the four.
  ASSERT_EQ(s.keep({{"crashLog", std::string(5, 'l')}}, 1000, "e"), CrashStore::Result::KEPT);
  EXPECT_EQ(s.numbers(), (std::vector<int64_t>{2, 3, 4, 5}));
  // b would hold three, more than any other holds.
  EXPECT_EQ(s.keep({{"crashLog", std::string(5, 'l')}}, 1000, "b"), CrashStore::Result::FULL);
  EXPECT_EQ(s.numbers(), (std::vector<int64_t>{2, 3, 4, 5}));
}

// A report larger than its share of a full store's bytes among its senders (the newcomer one of them)
// is refused, though others could make room for it; under that share, others give way.
TEST(CrashStore, AReportPastItsShareOfAFullStoreIsRefused) {
  Store s({10, 100});
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(s.keep({{"crashLog", std::string(30, 'l')}}, 1000, "a"), CrashStore::Result::KEPT);
  EXPECT_EQ(s.store.fairShare("b"), 50u);
  EXPECT_EQ(s.keep({{"crashLog", std::string(51, 'l')}}, 1000, "b"), CrashStore::Result::TOO_LARGE);
  EXPECT_EQ(s.keep({{"crashLog", std::string(50, 'l')}}, 1000, "b"), CrashStore::Result::KEPT);
  EXPECT_EQ(s.replaced.reports, 2);
  EXPECT_EQ(s.numbers(), (std::vector<int64_t>{3, 4}));
}

// A store of 64 MiB holding 100 senders' 2 KB reports, then reports of three 8 MiB files from three
// new senders: the two that fit are kept, the third is refused, and every small one stays.
TEST(CrashStore, AFewLargeReportsNeverEmptyAStoreOfManySmallOnes) {
  Store s({200, 64u << 20});
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(s.keep({{"crashLog", std::string(2000, 'l')}}, 1000, "small" + std::to_string(i)),
              CrashStore::Result::KEPT);
  const std::string file(8u << 20, 'x');
  const std::vector<std::pair<std::string, std::string>> large = {
      {"crashLog", file}, {"crashScreenshot", file}, {"crashNetTraffic", file}};
  EXPECT_EQ(s.keep(large, 1000, "large1"), CrashStore::Result::KEPT);
  EXPECT_EQ(s.keep(large, 1000, "large2"), CrashStore::Result::KEPT);
  EXPECT_EQ(s.store.admits(3 * file.size(), "large3"), CrashStore::Result::TOO_LARGE);
  EXPECT_EQ(s.keep(large, 1000, "large3"), CrashStore::Result::TOO_LARGE);
  const std::vector<int64_t> numbers = s.numbers();
  EXPECT_EQ(std::count_if(numbers.begin(), numbers.end(), [](int64_t n) { return n <= 100; }), 100);
}

// An index made before senders were noted: its reports stay, each of a sender of its own, and the
// store adds to it.
TEST(CrashStore, AnIndexWithoutSendersKeepsItsReportsEachOfASenderOfItsOwn) {
  TempDir dir;
  Database database(":memory:");
  database.execute(
      "CREATE TABLE crash_reports (number INTEGER PRIMARY KEY AUTOINCREMENT, received INTEGER NOT NULL);"
      "CREATE TABLE crash_files (report INTEGER NOT NULL REFERENCES crash_reports (number),"
      " field TEXT NOT NULL, file TEXT NOT NULL, bytes INTEGER NOT NULL);"
      "INSERT INTO crash_reports (received) VALUES (100), (200);"
      "INSERT INTO crash_files VALUES (1, 'crashLog', '1.log', 3), (2, 'crashLog', '2.log', 3);");
  CrashStore store(database, dir.path() + "/crashes", {3});
  EXPECT_EQ(store.count(), 2);
  EXPECT_EQ(store.senders(), 2);
  int64_t number = 0;
  std::string error;
  ASSERT_EQ(store.keep({{"crashLog", "log"}}, "a", 300, &number, &error), CrashStore::Result::KEPT);
  EXPECT_EQ(number, 3);
  // Full: each of the first two holds one, as "a" does.
  EXPECT_EQ(store.keep({{"crashLog", "log"}}, "a", 400, &number, &error), CrashStore::Result::FULL);
  ASSERT_EQ(store.keep({{"crashLog", "log"}}, "b", 400, &number, &error), CrashStore::Result::KEPT);
  std::vector<int64_t> numbers;
  for (const CrashStore::Report& r : store.list()) numbers.push_back(r.number);
  EXPECT_EQ(numbers, (std::vector<int64_t>{2, 3, 4}));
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
