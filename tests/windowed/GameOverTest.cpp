// A solo game lost as a player meets it in the real game, driven by the X server's own key and
// pointer events and checked on the game's own screenshots where each thing stands: the player's
// checkpoint after wave 4 with one life left, which the game's own code writes as a game writes it
// after a wave; the solo menu offering to continue it; the missile strike of wave 5 taking the
// last life of a ship that does not dodge; "Game Over!" over the field; then the Hall of Fame with
// the score entered at its place among the ten, its row highlighted. The log tells the same in its
// order, and the settings file holds the entry once the game has ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/SavedSettings.h"
#include "support/GameFolder.h"
#include "support/GameWindow.h"
#include "support/MenuPictures.h"
#include "support/Process.h"
#include "support/SettingsFile.h"

namespace {

constexpr double kPatience = 60;
constexpr const char* kName = "Ann";
constexpr int kWave = 5, kScore = 45000;
// The default table runs from 100,000 down to 10,000 in steps of 10,000 (levels 10 down to 1):
// 45,000 goes below 50,000.
constexpr int kPlace = 6;

using PixelTest = std::function<bool(uint32_t)>;

int pixelsLike(const Screenshot& s, int left, int top, int right, int bottom, const PixelTest& test) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += test(s.at(x, y));
  return count;
}

int channel(uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

// The cores of white letters; a star behind them is seldom as white, and then a pixel or two.
bool white(uint32_t rgb) {
  return channel(rgb, 16) > 0xE0 && channel(rgb, 8) > 0xE0 && channel(rgb, 0) > 0xE0;
}

// The cores of letters in the newest entry's colour, which pulses from 0x80FF00 to 0xC0FF80.
bool highlighted(uint32_t rgb) {
  const int r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
  return g > 0xE0 && r >= 0x70 && r <= 0xD0 && b < 0x90;
}

// The solo menu's line under "Continue mission", in the descriptions' colour: there is a saved
// mission to continue.
bool continueOffered(const Screenshot& s) {
  auto described = [](uint32_t rgb) {
    return std::abs(channel(rgb, 16) - 0x40) < 12 && std::abs(channel(rgb, 8) - 0x60) < 12 &&
           std::abs(channel(rgb, 0) - 0x80) < 12;
  };
  return pixelsLike(s, pixelX(-272), pixelY(135) - 6, pixelX(50), pixelY(135) + 8, described) > 150;
}

// "Game Over!" in large white letters centred over the field, nothing beside it, the heads-up
// display still there; the longer messages of the wave's start stretch further out.
bool gameOverShown(const Screenshot& s) {
  const int top = pixelY(62) - 13, bottom = pixelY(62) + 13;
  const int inside = pixelsLike(s, pixelX(-115), top, pixelX(115), bottom, white);
  const int beside = pixelsLike(s, pixelX(-250), top, pixelX(-120), bottom, white) +
                     pixelsLike(s, pixelX(120), top, pixelX(250), bottom, white);
  return hudShown(s) && inside > 1000 && beside < 50;
}

// The table's row i at y = 110 - 30 i: the name from x = -250, the level right-aligned at 0 and the
// score right-aligned at 250.
struct RowPixels {
  int name, longName, level, score, between;
};
RowPixels rowPixels(const Screenshot& s, int row, const PixelTest& colour) {
  const int y = pixelY(110.0f - 30.0f * static_cast<float>(row)), top = y - 10, bottom = y + 10;
  return {pixelsLike(s, pixelX(-252), top, pixelX(-200), bottom, colour),
          // "..." ends before x = -230, a name of letters goes on
          pixelsLike(s, pixelX(-230), top, pixelX(-190), bottom, colour),
          pixelsLike(s, pixelX(-40), top, pixelX(3), bottom, colour),
          pixelsLike(s, pixelX(170), top, pixelX(253), bottom, colour),
          pixelsLike(s, pixelX(-190), top, pixelX(-40), bottom, colour) +
              pixelsLike(s, pixelX(3), top, pixelX(170), bottom, colour)};
}

// The title "Hall of Fame" centred at the top, the three buttons beneath it, OK at the bottom and
// ten lines of name, level and score, each in white or in the newest entry's colour.
bool hallOfFameShown(const Screenshot& s) {
  const int top = pixelY(250) - 15, bottom = pixelY(250) + 15;
  if (pixelsLike(s, pixelX(-120), top, pixelX(120), bottom, white) < 800 ||
      pixelsLike(s, pixelX(-250), top, pixelX(-125), bottom, white) > 20 ||
      pixelsLike(s, pixelX(125), top, pixelX(250), bottom, white) > 20)
    return false;
  for (float x : {-256.0f, 0.0f, 256.0f})
    if (!buttonAt(s, x, 175)) return false;
  if (!buttonAt(s, 0, kBottomRowY, 128)) return false;
  auto text = [](uint32_t rgb) { return white(rgb) || highlighted(rgb); };
  for (int row = 0; row < SavedSettings::HIGHSCORE_COUNT; ++row) {
    const RowPixels p = rowPixels(s, row, text);
    if (p.name < 10 || p.level < 20 || p.score < 200) return false;
  }
  return true;
}

// How the rows differ from the table with the new entry at its place; empty when each row stands
// in one colour (the newest entry's at its place, white elsewhere) with its name (the player's
// there, "..." for the others), its level and its score in their columns and nothing between.
std::string rowsDiffer(const Screenshot& s) {
  for (int row = 0; row < SavedSettings::HIGHSCORE_COUNT; ++row) {
    const RowPixels inWhite = rowPixels(s, row, white), inColour = rowPixels(s, row, highlighted);
    const RowPixels& shown = row == kPlace ? inColour : inWhite;
    const RowPixels& other = row == kPlace ? inWhite : inColour;
    const std::string pixels = " (name " + std::to_string(shown.name) + ", past \"...\" " +
                               std::to_string(shown.longName) + ", level " + std::to_string(shown.level) +
                               ", score " + std::to_string(shown.score) + ", between " +
                               std::to_string(shown.between) + ", in the other colour " +
                               std::to_string(other.name + other.level + other.score) + ")";
    const bool named = row == kPlace ? shown.longName > 30 : shown.longName < 10;
    if (shown.name < 10 || shown.level < 20 || shown.score < 200 ||
        other.name + other.level + other.score >= 10 || shown.between >= 10 || !named)
      return "row " + std::to_string(row) + pixels;
  }
  return {};
}

}  // namespace

TEST(GameOver, TheLastLifeLostEntersTheScoreInTheHallOfFameHighlighted) {
  GameFolder folder("vq4over", "VQ4YornOverTest");
  {
    Process checkpoint(VQ4_CHECKPOINT,
                       {folder.path, kName, std::to_string(kWave), std::to_string(kScore), "1"}, folder.path);
    const ProcessResult r = checkpoint.wait(120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  const std::unique_ptr<Process> game = folder.startGame();
  ASSERT_TRUE(folder.logged(kSelfTestDone)) << game->wait(0.1).err;
  GameWindow window(folder.path);
  ASSERT_TRUE(mainMenuButtonsShown(toTheMainMenu(window, kPatience)));

  // Save the World, Fly solo, Next: the solo menu offers the saved mission, chosen already.
  window.clickAt(0, -50);
  ASSERT_TRUE(gameModeShown(window.waitForPicture(gameModeShown, kPatience)));
  window.clickAt(-200, 150);
  window.clickAt(300, kBottomRowY);
  const Screenshot solo = window.waitForPicture(
      [](const Screenshot& s) { return soloMenuShown(s) && continueOffered(s); }, kPatience);
  ASSERT_TRUE(soloMenuShown(solo)) << solo.name;
  EXPECT_TRUE(continueOffered(solo)) << solo.name << ": \"Continue your game from where you left off.\"";

  // Next: the game goes on from the checkpoint, its wave announced again. The player's hands stay
  // off: the rockets of the missile strike fly at the ship where it stands.
  window.clickAt(300, kBottomRowY);
  ASSERT_TRUE(folder.logged("> Play!")) << folder.log();
  const Screenshot over = window.waitForPicture(gameOverShown, 240);
  ASSERT_TRUE(gameOverShown(over)) << over.name << ": \"Game Over!\"";

  // The game ends, and the table of the ten best comes up with the new score at its place.
  ASSERT_TRUE(folder.logged("> Game over.")) << folder.log();
  // The screen opens through the wipe: the table is whole once the wipe has passed.
  const Screenshot table = window.waitForPicture(
      [](const Screenshot& s) { return hallOfFameShown(s) && rowsDiffer(s).empty(); }, kPatience);
  ASSERT_TRUE(hallOfFameShown(table)) << table.name;
  EXPECT_EQ(rowsDiffer(table), "") << table.name;

  // OK, Cancel on the game mode page beneath, and Escape and y on the main menu end the game.
  window.clickAt(0, kBottomRowY);
  ASSERT_TRUE(gameModeShown(window.waitForPicture(gameModeShown, kPatience)));
  window.clickAt(-300, kBottomRowY);
  ASSERT_TRUE(mainMenuButtonsShown(window.waitForPicture(mainMenuButtonsShown, kPatience)));
  window.press("Escape");
  ASSERT_TRUE(quitConfirmShown(window.waitForPicture(quitConfirmShown, kPatience)));
  window.type("y");
  const ProcessResult r = game->wait(30);
  EXPECT_EQ(r.exitCode, 0) << r.err;

  EXPECT_EQ(firstMissing(folder.log(), {"Found saved game. Loading...", "Restored wave progress...",
                                        "> Play!", "> Game over.", "> Stop."}),
            "")
      << folder.log();
  const int32_t scores[] = {100000, 90000, 80000, 70000, 60000, 50000, kScore, 40000, 30000, 20000};
  const int32_t levels[] = {10, 9, 8, 7, 6, 5, kWave, 4, 3, 2};
  readSettingsFile(folder.path, [&](const SavedSettings& s) {
    for (int row = 0; row < SavedSettings::HIGHSCORE_COUNT; ++row) {
      const SavedSettings::HighScoreEntry& e = s.highScores[row];
      EXPECT_EQ(e.score, scores[row]) << row;
      EXPECT_EQ(e.level, levels[row]) << row << ": the wave that was running";
      EXPECT_EQ(std::string(e.name, strnlen(e.name, sizeof e.name)), row == kPlace ? kName : "") << row;
    }
  });
}
