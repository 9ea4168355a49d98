// The Hall of Fame behind the main menu and after a local game over: the local table of the ten
// best games, best first, the newest entry blinking between two greens, with Reset, the upload of
// the table (through the network wizard while the network is not configured), the world-wide
// table in the browser, and OK.
#pragma once

#include <cstdint>
#include <string>

#include "engine/screen/Context.h"
#include "game/core/SavedSettings.h"

class MenuButton;

class ContextHighScores : public Context {
 public:
  ContextHighScores();
  ~ContextHighScores() override;

  void tickContents(double time, double dt) override;
  // The children, then one line per entry: the name, the waves reached ("WIN" for a won game) and
  // the score with its digit groups.
  void renderContents() override;

  // The text of an entry's level column.
  static std::string levelText(int32_t level);
  // What a line of the table shows: the name ("..." for none), the level and the score.
  struct Row {
    std::string name, level, score;
    bool operator==(const Row&) const = default;
  };
  static Row rowOf(const SavedSettings::HighScoreEntry& entry);
  // The newest entry's line blinks in the highlight colour, every other one is white.
  uint32_t rowColour(int index) const;

  uint32_t highlightColour = 0xFFFFFFFF;
  MenuButton* pResetButton;   // a child
  MenuButton* pUploadButton;  // a child
};
