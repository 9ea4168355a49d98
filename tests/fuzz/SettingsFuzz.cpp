// The settings reader on any bytes: whatever the file holds, every option ends in the range its
// page offers, the texts are terminated, and the record written back reads back the same.
#include <cmath>
#include <cstring>

#include "engine/core/GameVersion.h"
#include "fuzz/FuzzEngine.h"
#include "game/core/SavedSettings.h"

VQ4_FUZZ_INIT

namespace {

bool within(int32_t v, int32_t lo, int32_t hi) {
  return v >= lo && v <= hi;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and never destroyed, so that no input is saved.
  static SavedSettings* settings = new SavedSettings();
  SavedSettings& s = *settings;
  s.loadFromBytes(data, size);
  bool ok = std::strcmp(s.productToken, "VQ4Yorn") == 0 && std::strcmp(s.versionText, GAME_VERSION) == 0 &&
            within(s.detailLevel, 0, 1) && within(s.videoMode, 1, 3) && within(s.maxFrameRate, 25, 400) &&
            within(s.audioQuality, 0, 2) && within(s.soundVolume, 0, 24) && within(s.musicVolume, 0, 24) &&
            within(s.sensitivity, 0, 4) && within(s.connectionType, 0, 3) &&
            within(s.maxPlayers, 2, SavedSettings::maxPlayersFor(s.connectionType)) &&
            within(s.searchRange, 0, 2) && within(s.countryIndex, 0, 239) &&
            strnlen(s.gameKeyword, 32) <= 15 && std::isfinite(s.location.x) && std::isfinite(s.location.y) &&
            std::isfinite(s.location.z) && s.totalPlayTime >= 0;
  for (int32_t key : {s.keyLeft, s.keyRight, s.keyUp, s.keyDown, s.keyFire, s.keyMissile, s.keyChat})
    ok = ok && within(key, 0, 311);
  for (const SavedSettings::HighScoreEntry& e : s.highScores)
    ok = ok && strnlen(e.name, sizeof e.name) < sizeof e.name && within(e.difficulty, 0, 2);
  if (!ok) __builtin_trap();

  auto written = s.toBytes();
  s.loadFromBytes(written.data(), written.size());
  if (s.toBytes() != written) __builtin_trap();
  return 0;
}
