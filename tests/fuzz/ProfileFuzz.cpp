// The profile file reader on any bytes, as they come and with their digest made right (so that
// they reach the field parser): every field ends in its range, and what is written back reads the
// same again. A few edits follow, as the profile screens make them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/MD5.h"
#include "fuzz/FuzzEngine.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"

VQ4_FUZZ_INIT

namespace {

void check(ProfileManager& m) {
  bool ok = m.currentProfile >= 0 && m.currentProfile < ProfileManager::SLOTS && m.newestHighScore >= -1 &&
            m.newestHighScore < SavedSettings::HIGHSCORE_COUNT;
  for (const ProfileData& p : m.profiles) {
    ok = ok && strnlen(p.name, sizeof p.name) <= 15 && p.difficulty >= 0 && p.difficulty <= 2 &&
         p.keptLives >= 0 && p.keptWeaponPower >= 0 && p.statistics.isValid();
    for (int32_t on : p.unlockEnabled) ok = ok && (on == 0 || on == 1);
    for (int32_t medal : p.medals) ok = ok && medal >= 0;
  }
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and never destroyed, so that no input is saved.
  static SavedSettings* settings = new SavedSettings();
  static ProfileManager* manager = new ProfileManager(*settings);
  ProfileManager& m = *manager;

  m.loadFromBytes(data, size);
  check(m);

  std::vector<uint8_t> sealed(ProfileManager::SIZE, 0);
  std::copy(data, data + std::min(size, sealed.size()), sealed.begin());
  std::memset(sealed.data() + 4, 0, 16);
  MD5::Digest d = MD5::digest(ProfileData::DIGEST_PREFIX, sealed.data(), ProfileManager::SIZE);
  std::memcpy(sealed.data() + 4, d.data(), 16);
  m.loadFromBytes(sealed.data(), sealed.size());
  check(m);
  std::vector<uint8_t> written = m.toBytes();
  m.loadFromBytes(written.data(), written.size());
  if (m.toBytes() != written) __builtin_trap();

  if (size > 0) m.remove(data[0] % ProfileManager::SLOTS);
  m.add("Fuzz");
  check(m);
  return 0;
}
