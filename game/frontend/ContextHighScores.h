// The Hall of Fame behind the main menu: the local table of the ten best games, best first, the
// newest entry blinking between two greens, with Reset and OK. The upload of the table and the
// world-wide table come with the score upload.
#pragma once

#include <cstdint>

#include "engine/screen/Context.h"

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

  uint32_t highlightColour = 0xFFFFFFFF;
  MenuButton* pResetButton;  // a child
};
