// High-score entries as the game makes them, for the tests of the uploaded table: the fields of a
// finished game and the verification its own code computes (or the mark of a game with cheats).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"

inline void setHighScore(SavedSettings& s, int place, const std::string& name, int32_t score, int32_t level,
                         int32_t difficulty, uint32_t time, bool cheated = false) {
  SavedSettings::HighScoreEntry& e = s.highScores[place];
  e = SavedSettings::HighScoreEntry();
  std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name - 1));
  e.score = score;
  e.level = level;
  e.difficulty = difficulty;
  e.time = time;
  if (cheated) {
    e.verification[0] = 1;
    return;
  }
  const std::string hex = ProfileManager::verificationOf(s, e);
  std::memcpy(e.verification, hex.data(), sizeof e.verification);
}
