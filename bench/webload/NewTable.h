// A settings record for the benchmarks' uploads: a table of ten entries that no upload before held.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/SavedSettings.h"
#include "support/HighScores.h"

// Names and times of their own for each uploader and number. The figures in 64 bits: n reaches past
// a million, and a score or time that wrapped would be refused as impossible.
inline std::string newTable(int uploader, int64_t n) {
  SavedSettings s(nullptr, 0);
  for (int i = 0; i < SavedSettings::HIGHSCORE_COUNT; ++i)
    setHighScore(s, i, "u" + std::to_string(uploader) + "n" + std::to_string(n) + "e" + std::to_string(i),
                 static_cast<int32_t>(1000 + (n * 7919 + i * 104729 + uploader) % 900000), 1 + i, 1,
                 static_cast<uint32_t>(1600000000 + n * 10 + i));
  const auto image = s.toBytes();
  return std::string(image.begin(), image.end());
}
