// The saved options that engine code reads: the detail level (text shadows and the wipe's soft
// edges), whether the frame rate is shown, the frame-rate limit that the frame-rate graph marks,
// and the key bound to Fire, which also closes the screens that any key closes.
// They live in the game's settings record, which points these at its fields; until it does (and
// after it has gone) they read the record's defaults. The console's "detail" command writes the
// detail level.
#pragma once

#include <cstdint>

class SavedOptions {
 public:
  // The range that the options page offers, kept by the record's loading and by every writer.
  static constexpr int32_t kMinDetailLevel = 0;
  static constexpr int32_t kMaxDetailLevel = 1;

  static int32_t detailLevel();
  static bool showFPS();
  static int32_t maxFrameRate();
  static int32_t fireKey();
  // Clamped into the range; nothing while no record is linked.
  static void setDetailLevel(int32_t level);

  // The record's fields; nulls go back to the defaults.
  static void link(int32_t* detailLevel, const bool* showFPS, const int32_t* maxFrameRate,
                   const int32_t* fireKey = nullptr);
};
