// The career statistics page: the counts with digit groups, the flight time, the ratios, each row
// with its label left of the centre line and its value right of it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextStatistics.h"
#include "support/ScreenStack.h"
#include "support/TestEngine.h"

namespace {

struct Row {
  std::string label, value;
};

// The rows in the order they stand, from the top; the title is no row.
std::vector<Row> rowsOf(ContextStatistics& page) {
  // Children are taken in sibling order, so the pairing below relies on the page adding each label
  // directly before its value.
  std::vector<TimedText*> texts;
  for (KivBase* c = page.firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* t = dynamic_cast<TimedText*>(c); t != nullptr && t->text != "Career Statistics")
      texts.push_back(t);
  std::vector<Row> rows;
  // The bound i + 1 leaves out an unpaired last text. Such a row would show up as a wrong count in
  // the caller.
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    TimedText* label = texts[i];
    TimedText* value = texts[i + 1];
    EXPECT_EQ(label->position.y, value->position.y) << label->text;
    // rows.size() is the index of the row being read: the first stands at 150, the second at 120,
    // the eleventh at -150.
    EXPECT_EQ(label->position.y, 150.0f - 30.0f * static_cast<float>(rows.size())) << label->text;
    EXPECT_EQ(label->position.x, -5.0f);
    EXPECT_EQ(value->position.x, 5.0f);
    // The label ends at -5 and the value starts at 5, which keeps a gap of 10 around the centre
    // line whatever their lengths.
    EXPECT_EQ(label->printFlags, FontQuad::RIGHT_ALIGNED | FontQuad::MIDDLE);
    EXPECT_EQ(value->printFlags, FontQuad::MIDDLE);
    EXPECT_EQ(label->colour, 0xFF80C0FFu);
    EXPECT_EQ(value->colour, 0xFFFFFFFFu);
    rows.push_back({label->text, value->text});
  }
  return rows;
}

}  // namespace

TEST(ContextStatisticsTest, CountsAreGroupedInThreesFromTheRight) {
  TestEngine engine;
  // The cases cover both sides of the first comma, a value beyond 32 bits, a sign that must not
  // count as a digit, and the largest 64-bit count.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {4294967296, "4,294,967,296"},
      {-1234, "-1,234"},
      {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(ContextStatistics::formatCount(value), text) << value;
}

TEST(ContextStatisticsTest, AFlightTimeIsShownInWholeSeconds) {
  // Fractions are cut, not rounded: 3725.9 is 1 hour, 2 minutes and 5 seconds. Hours run on past
  // 24 and past two digits. Negative and NaN times give zero, and a huge one stops at 2147483647
  // seconds, which is 596523:14:07.
  const std::pair<double, const char*> cases[] = {
      {0.0, "00:00:00"},       {59.99, "00:00:59"},
      {3725.9, "01:02:05"},    {86399.0, "23:59:59"},
      {360000.0, "100:00:00"}, {-5.0, "00:00:00"},
      {1e300, "596523:14:07"}, {std::numeric_limits<double>::quiet_NaN(), "00:00:00"}};
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(ContextStatistics::formatTime(seconds), text) << seconds;
}

TEST(ContextStatisticsTest, ThePageShowsTheCurrentProfilesRecord) {
  FakeClock clock;
  TestEngine engine;
  ScreenStack screens{clock};
  ProfileManager& profiles = *ProfileManager::running;
  profiles.add("Ann");
  profiles.add("Bob");
  // Bob, added last, is the current profile. The reference is taken after both adds, so no later
  // add can disturb it.
  GameStatistics& s = profiles.getCurrent().statistics;
  s.score = 12345678901;
  s.time = 3725.9;
  s.gamesPlayed = 1234;
  s.gamesCompleted = 7;
  s.missilesUsed = 1000;
  s.livesLost = 12;
  // Nothing fired would make the accuracy 0 / 0, and the page has to show 0.00% for it.
  s.shotsFired = 0;  // never fired
  s.shotsImpacted = 0;
  s.powerupsSpawned = 3;
  s.powerupsCollected = 2;
  s.foodSpawned = 8;
  s.foodCollected = 8;
  s.coinsSpawned = 1;
  s.coinsCollected = 0;
  s.enemiesSpawned = 7;
  s.enemiesKilled = 1;
  profiles.profiles[0].statistics.score = 5;  // not the current profile's

  // The page is neither pushed nor ticked, so its rows come from the constructor and the record
  // must be filled in before this line.
  ContextStatistics page;
  // Ratios are rounded to two decimals: 2 of 3 gives 66.67% and 1 of 7 gives 14.29%.
  const std::vector<Row> expected = {
      {"Career score", "12,345,678,901"}, {"Flight time", "01:02:05"},      {"Missions flown", "1,234"},
      {"Missions completed", "7"},        {"Missiles fired", "1,000"},      {"Lives lost", "12"},
      {"Shot accuracy", "0.00%"},         {"Powerups collected", "66.67%"}, {"Food collected", "100.00%"},
      {"Coins collected", "0.00%"},       {"Kill ratio", "14.29%"}};
  const std::vector<Row> rows = rowsOf(page);
  // Must stop the test on a mismatch, since the loop indexes expected by the size of rows.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, expected[i].label);
    EXPECT_EQ(rows[i].value, expected[i].value) << expected[i].label;
  }
  // This page is a local that never goes on the stack, so the flag is only read here.
  EXPECT_TRUE(page.bDeleteWhenPopped);
}
