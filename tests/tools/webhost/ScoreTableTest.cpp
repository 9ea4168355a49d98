/*
 * Uploads settings records into a ScoreTable over an in-memory database and checks what is kept.
 * setHighScore() fills a slot of a record, and add() sorts the slots into added, known, impossible
 * and unverified ones, given the time of the upload and an allowance of new entries. The tests
 * cover the limits of a plausible entry, an allowance that is applied to an upload as a whole, and
 * the bounds on how many entries a name and the table may hold.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/HighScores.h"
#include "tools/webhost/Database.h"
#include "tools/webhost/ScoreTable.h"

namespace {

// The time of the upload is handed to add(), so the cases can place a game before or after it
// without a real clock.
constexpr int64_t kNow = 1700000000;
// An allowance far above what one record can hold, for the tests that are not about it.
constexpr int kNoBound = 1000;

// Keeps the order of best(), so a comparison checks the ranking as well as the contents. The 100
// is well above the five rows that the test using it can keep.
std::vector<std::string> names(ScoreTable& table) {
  std::vector<std::string> out;
  for (const ScoreTable::Row& r : table.best(100)) out.push_back(r.name + ":" + std::to_string(r.score));
  return out;
}

// Level 121 marks a won game and is the highest one taken; 122 is refused. A game may lie an hour
// after the upload, for a clock that runs ahead, but not two days. The names that hold only blanks
// or control characters are refused like an empty one.
TEST(ScoreTable, TakesOnlyWhatAGameCanMake) {
  const struct {
    const char* what;
    std::string name;
    int32_t score, level;
    uint32_t time;
    bool taken;
  } cases[] = {
      {"a lost game", "Ann", 120000, 40, kNow - 100, true},
      {"a won game", "Ann", 990000, 121, kNow - 50, true},
      {"no points in the prologue", "Bob", 0, 0, kNow - 10, true},
      {"the most a score holds", "Bob", INT32_MAX, 121, kNow, true},
      {"a game whose clock runs a little ahead", "Cy", 5000, 3, kNow + 3600, true},
      {"a negative score", "Eve", -1, 40, kNow, false},
      {"the lowest score", "Eve", INT32_MIN, 40, kNow, false},
      {"a negative level", "Eve", 1000, -1, kNow, false},
      {"a level past the won game", "Eve", 1000, 122, kNow, false},
      {"the highest level", "Eve", 1000, INT32_MAX, kNow, false},
      {"an empty name", "", 1000, 3, kNow, false},
      {"a blank name", "    ", 1000, 3, kNow, false},
      {"a name of control characters", "\x01\x02\t", 1000, 3, kNow, false},
      {"a game played after the upload", "Eve", 1000, 3, kNow + 2 * 86400, false},
      {"the last second a time holds", "Eve", 1000, 3, UINT32_MAX, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has an empty database of its own, so the count at the end is that of this one
    // entry.
    Database database(":memory:");
    ScoreTable table(database, {});
    SavedSettings record(nullptr, 0);
    setHighScore(record, 0, c.name, c.score, c.level, 1, c.time);
    const ScoreTable::Added added = table.add(record, kNow, kNoBound);
    EXPECT_EQ(added.added, c.taken ? 1 : 0);
    // A refused entry counts as impossible and not as unverified: it passed its verification, and
    // only its values rule it out.
    EXPECT_EQ(added.impossible, c.taken ? 0 : 1);
    // One slot is filled; the others still hold the defaults, which are not verified.
    EXPECT_EQ(added.unverified, SavedSettings::HIGHSCORE_COUNT - 1);
    EXPECT_EQ(table.count(), c.taken ? 1 : 0);
  }
}

TEST(ScoreTable, AnUploadPastItsAllowanceAddsNothing) {
  Database database(":memory:");
  ScoreTable table(database, {});
  SavedSettings record(nullptr, 0);
  setHighScore(record, 0, "Ann", 3000, 5, 0, kNow - 20);
  setHighScore(record, 1, "Ann", 2000, 4, 0, kNow - 10);
  // Two new entries against an allowance of one: not even the first is added.
  const ScoreTable::Added over = table.add(record, kNow, 1);
  EXPECT_TRUE(over.overRate);
  EXPECT_EQ(table.count(), 0);
  EXPECT_TRUE(table.best(10).empty());
  // The same record goes in whole now, which also shows that the refused try left none of its
  // entries behind as known.
  const ScoreTable::Added taken = table.add(record, kNow, 2);
  EXPECT_FALSE(taken.overRate);
  EXPECT_EQ(taken.added, 2);
  // Known entries are no new ones: nothing of the allowance is needed.
  const ScoreTable::Added again = table.add(record, kNow, 0);
  EXPECT_FALSE(again.overRate);
  EXPECT_EQ(again.known, 2);
  EXPECT_EQ(table.count(), 2);
}

// The bounds are two entries for a name and five in all. After the second upload the table is full
// with 500, 450, 400, 350 and 100. The third brings Ann's 600, which pushes out her 400, and Dee's
// 700 and 50; of the seven that remain the lowest two, 100 and 50, go. Only 600 and 700 are both
// new and kept, hence the 2.
TEST(ScoreTable, KeepsTheBestOfEachNameAndTheBestOfAllUpToItsCap) {
  Database database(":memory:");
  ScoreTable table(database, {2, 5});
  const struct {
    struct {
      const char* name;
      int32_t score;
    } entries[3];
    int added;  // new and kept
  } uploads[] = {
      {{{"Ann", 500}, {"Ann", 400}, {"Ann", 300}}, 2},  // Ann's third is below her best two
      {{{"Bob", 450}, {"Bob", 100}, {"Cy", 350}}, 3},
      {{{"Ann", 600}, {"Dee", 50}, {"Dee", 700}}, 2},  // past the cap of 5: the lowest go
  };
  // It is raised before each use, so no two entries share a time and none can be taken for one
  // that is known already.
  uint32_t time = kNow - 1000;
  for (const auto& upload : uploads) {
    SavedSettings record(nullptr, 0);
    for (int i = 0; i < 3; ++i)
      setHighScore(record, i, upload.entries[i].name, upload.entries[i].score, 10, 0, ++time);
    EXPECT_EQ(table.add(record, kNow, kNoBound).added, upload.added) << upload.entries[0].name;
  }
  EXPECT_EQ(names(table), (std::vector<std::string>{"Dee:700", "Ann:600", "Ann:500", "Bob:450", "Cy:350"}));
  EXPECT_EQ(table.count(), 5);
  // Entries the bounds drop at once (below Ann's best two, under the cap) are nothing new, however
  // often they come, and take none of the allowance.
  SavedSettings below(nullptr, 0);
  setHighScore(below, 0, "Ann", 450, 10, 0, ++time);
  setHighScore(below, 1, "Eve", 10, 10, 0, ++time);
  for (int i = 0; i < 2; ++i) {
    // An allowance of 0 would refuse the upload if even one of its entries counted as new.
    const ScoreTable::Added again = table.add(below, kNow, 0);
    EXPECT_FALSE(again.overRate);
    EXPECT_EQ(again.added, 0);
  }
  EXPECT_EQ(names(table), (std::vector<std::string>{"Dee:700", "Ann:600", "Ann:500", "Bob:450", "Cy:350"}));
  EXPECT_EQ(table.count(), 5);
  // The count is the table's own when it opens again.
  ScoreTable reopened(database, {2, 5});
  EXPECT_EQ(reopened.count(), 5);
}

}  // namespace
