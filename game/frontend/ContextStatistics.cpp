/*
 * Formats the current profile's statistics into label and value pairs and lays them out as two
 * columns of text. This happens once, in the constructor, so the page shows the figures as they
 * were when it opened. The static format functions turn raw counts, seconds and pairs of counts
 * into text and depend on nothing in the page.
 */
#include "game/frontend/ContextStatistics.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuLayout.h"

namespace {

constexpr int kBackText = 9;
// The longest flight time shown: the most whole seconds an int holds (about 68 years).
constexpr double kLongestTime = 2147483647.0;

}  // namespace

ContextStatistics::ContextStatistics() {
  MenuLayout::makeMenuPage(*this);
  MenuLayout::addTitle(*this, "Career Statistics");
  MenuLayout::addCloseButton(*this, kBackText);
  const GameStatistics& s = ProfileManager::running->getCurrent().statistics;
  const Language& language = Language::current();
  struct Row {
    const char* label;
    std::string value;
  };
  // The order here is the order on the screen. Eleven rows, 30 units apart, run from y = 150 to
  // -150, centred on the page; a further row would go below that.
  const Row rows[] = {
      {"Career score", formatCount(s.score)},
      {"Flight time", formatTime(s.time)},
      {"Missions flown", language.formatInteger(s.gamesPlayed)},
      {"Missions completed", language.formatInteger(s.gamesCompleted)},
      {"Missiles fired", language.formatInteger(s.missilesUsed)},
      {"Lives lost", language.formatInteger(s.livesLost)},
      {"Shot accuracy", formatPercentage(s.shotsImpacted, s.shotsFired)},
      {"Powerups collected", formatPercentage(s.powerupsCollected, s.powerupsSpawned)},
      {"Food collected", formatPercentage(s.foodCollected, s.foodSpawned)},
      {"Coins collected", formatPercentage(s.coinsCollected, s.coinsSpawned)},
      {"Kill ratio", formatPercentage(s.enemiesKilled, s.enemiesSpawned)},
  };
  float y = 150;
  for (const Row& row : rows) {
    addRow(0, y, row.label, row.value);
    y -= 30;
  }
}

// x is the line between the columns: the label ends 5 units left of it and the value starts 5
// units right of it, so the columns stay aligned whatever their widths.
void ContextStatistics::addRow(float x, float y, const std::string& label, const std::string& value) {
  auto* font = kiv->pResourceManager->get<FontQuad>("fontMedium");
  auto* labelText = new TimedText(x - 5, y, 0, label, font, 0xFF80C0FF);
  labelText->bShadow = false;
  labelText->printFlags = FontQuad::RIGHT_ALIGNED | FontQuad::MIDDLE;
  addLast(labelText);
  auto* valueText = new TimedText(x + 5, y, 0, value, font, 0xFFFFFFFF);
  valueText->printFlags = FontQuad::MIDDLE;
  addLast(valueText);
}

std::string ContextStatistics::formatCount(int64_t value) {
  return Language::current().formatInteger(value);
}

// Gives hours, minutes and seconds with fractions cut off: 3725.9 becomes 3725 and shows as
// 01:02:05. Hours are not wrapped into days and may take more than two digits, so 360000 s shows
// as 100:00:00. A NaN fails the comparison with 0 and shows as 00:00:00.
std::string ContextStatistics::formatTime(double seconds) {
  // Loading keeps the time finite and not negative; a time beyond the longest shows as the longest
  // instead of a cut to a whole number that does not exist.
  if (!(seconds > 0)) seconds = 0;
  // The limit must come before the cast, because converting a double too large for int32_t is
  // undefined.
  if (seconds > kLongestTime) seconds = kLongestTime;
  const auto s = static_cast<int32_t>(seconds);
  return Kiv::format("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
}

// Gives the share with two decimals: 1 of 3 shows as 33.33%. A part larger than the whole is not
// limited, so 3 of 2 shows as 150.00%.
std::string ContextStatistics::formatPercentage(int32_t part, int32_t whole) {
  // A whole below 1 gives 0 and avoids a division by zero. The cast applies to part before the
  // division, which would otherwise drop the fraction.
  const double share = whole < 1 ? 0.0 : static_cast<double>(part) / whole * 100;
  return Kiv::format("%.2lf%%", share);
}
