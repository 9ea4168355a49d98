// The saved options that engine code reads: the detail level (text shadows and the wipe's soft
// edges), whether the frame rate is shown, and the frame-rate limit that the frame-rate graph marks.
// They live in the game's settings record, which points these at its fields; until it does (and
// after it has gone) they read the record's defaults.
#pragma once

#include <cstdint>

class SavedOptions {
 public:
  static int32_t detailLevel();
  static bool showFPS();
  static int32_t maxFrameRate();

  // The record's fields; nulls go back to the defaults.
  static void link(const int32_t* detailLevel, const bool* showFPS, const int32_t* maxFrameRate);
};
