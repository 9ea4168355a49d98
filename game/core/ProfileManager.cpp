/*
 * Keeps the profile slots in memory, moves them to and from one fixed-size image, and ranks scores
 * in the table held by the settings. Loading happens on construction and saving on destruction,
 * both through transfer, whose direction is that of the record it is given. The digest covers the
 * whole image with its own field zeroed, so toBytes and loadFromBytes must blank the same 16 bytes
 * before computing it. A slot is in use when its name is not empty, which is why emptying one only
 * blanks the name.
 */
#include "game/core/ProfileManager.h"

#include <cstring>

#include "engine/core/ByteRecord.h"
#include "engine/core/DataPath.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/SavedFile.h"
#include "game/core/SavedSettings.h"
#include "platform/Fs.h"
#include "platform/Sys.h"

namespace {

constexpr size_t kDigestOffset = 4;
constexpr size_t kDigestSize = 16;

}  // namespace

// The constructor and destructor do not touch this pointer; it has to be set and cleared from
// outside them.
ProfileManager* ProfileManager::running = nullptr;

// The settings are kept by reference and must outlive the manager.
ProfileManager::ProfileManager(SavedSettings& settings) : settings(settings) {
  load();
}

ProfileManager::~ProfileManager() {
  save();
}

std::string ProfileManager::fileName() {
  return getDataPath() + "VQ4Yorn.pro";
}

// The slots follow 24 bytes of header: slot 3 begins at 24 + 3 * 224 = 696, and the tenth ends at
// 2264, which is SIZE. Changing a size or an offset makes existing files unreadable.
void ProfileManager::transfer(ByteRecord& r) {
  r.i32(0, newestHighScore);
  r.bytes(kDigestOffset, digest, kDigestSize);
  r.i32(20, currentProfile);
  for (int i = 0; i < SLOTS; ++i) {
    ByteRecord slot = r.sub(24 + ProfileData::SIZE * i, ProfileData::SIZE);
    profiles[i].transfer(slot);
  }
}

std::vector<uint8_t> ProfileManager::toBytes() {
  std::vector<uint8_t> image(SIZE);
  // The member is cleared before transfer writes it into the image, so the digest is computed over
  // zeros in its own place.
  std::memset(digest, 0, sizeof digest);
  ByteRecord out(image.data(), image.size(), true);
  transfer(out);
  MD5::Digest d = MD5::digest(ProfileData::DIGEST_PREFIX, image.data(), SIZE);
  std::memcpy(digest, d.data(), kDigestSize);
  std::memcpy(image.data() + kDigestOffset, d.data(), kDigestSize);
  return image;
}

bool ProfileManager::loadFromBytes(const uint8_t* data, size_t size) {
  // The image starts as the manager's present state, so input shorter than SIZE is completed from
  // memory; load therefore passes on only a full-length read.
  std::vector<uint8_t> image = toBytes();
  if (size > SIZE) size = SIZE;
  if (size > 0) std::memcpy(image.data(), data, size);
  // The stored digest is set aside before its field is blanked, since it was computed with that
  // field zero.
  uint8_t stored[kDigestSize];
  std::memcpy(stored, image.data() + kDigestOffset, kDigestSize);
  std::memset(image.data() + kDigestOffset, 0, kDigestSize);
  MD5::Digest computed = MD5::digest(ProfileData::DIGEST_PREFIX, image.data(), SIZE);
  if (!ProfileData::digestEquals(computed.data(), stored)) {
    // Nothing of a file that fails its digest is taken.
    emptyAll();
    return false;
  }
  ByteRecord in(image.data(), image.size(), false);
  transfer(in);
  // The transfer has just read the blanked field into the member, so the real digest is put back.
  std::memcpy(digest, computed.data(), kDigestSize);
  // getCurrent indexes the slots without a check, so a bad index from the file must be replaced
  // here.
  if (currentProfile < 0 || currentProfile >= SLOTS) currentProfile = 0;
  if (newestHighScore < -1 || newestHighScore >= SavedSettings::HIGHSCORE_COUNT) newestHighScore = -1;
  for (ProfileData& p : profiles) p.clamp();
  return true;
}

// Only the names are blanked; the other fields keep their values until add resets the slot.
void ProfileManager::emptyAll() {
  for (ProfileData& p : profiles) std::memset(p.name, 0, sizeof p.name);
  currentProfile = 0;
  newestHighScore = -1;
}

void ProfileManager::load() {
  uint8_t data[SIZE];
  int64_t size = 0;
  const uint32_t n = file.load(fileName(), data, sizeof data, &size);
  if (size < 0) return;  // none: ten empty profiles
  // Its first 2264 bytes are the profiles, when their digest says so; a shorter file has none (what
  // it lacks would come from the profiles in memory); another size is kept aside.
  const bool loaded = n == SIZE && loadFromBytes(data, n);
  if (!loaded) emptyAll();
  // Size is judged before digest: a file of 3000 bytes whose first 2264 match still supplies the
  // profiles, yet is reported and kept aside.
  std::string damage;
  if (size != static_cast<int64_t>(SIZE))
    damage = Kiv::format("it holds %lld bytes, not %d", static_cast<long long>(size), static_cast<int>(SIZE));
  else if (!loaded)
    damage = "its digest does not match what it holds";
  if (damage.empty()) return;
  file.keepDamaged("ProfileManager::load", fileName(), damage,
                   loaded ? Kiv::format("its first %d bytes", static_cast<int>(SIZE)) : "the defaults");
}

void ProfileManager::save() {
  std::vector<uint8_t> image = toBytes();
  file.save("ProfileManager::save", fileName(), image.data(), image.size());
}

bool ProfileManager::isUsed(int i) const {
  KIV_ASSERT(i >= 0 && i < SLOTS);
  return profiles[i].name[0] != '\0';
}

int ProfileManager::getCount() const {
  int n = 0;
  for (int i = 0; i < SLOTS; ++i) n += isUsed(i) ? 1 : 0;
  return n;
}

std::string ProfileManager::getName(int i) const {
  KIV_ASSERT(i >= 0 && i < SLOTS);
  return profiles[i].name;
}

// Takes the first free slot, resetting it before naming it so that it gets a new id and no old
// statistics. With ten slots in use nothing changes.
void ProfileManager::add(const std::string& name) {
  for (int i = 0; i < SLOTS; ++i) {
    if (isUsed(i)) continue;
    profiles[i].reset();
    profiles[i].setName(name);
    setCurrent(i);
    return;
  }
}

void ProfileManager::remove(int i) {
  KIV_ASSERT(i >= 0 && i < SLOTS);
  // Closes the gap from the front: with slots 0 to 3 used, removing 1 moves 2 to 1, 3 to 2 and the
  // empty 4 to 3.
  for (int j = i; j < SLOTS - 1; ++j) profiles[j].copyFrom(profiles[j + 1]);
  std::memset(profiles[SLOTS - 1].name, 0, sizeof profiles[SLOTS - 1].name);
  // Checked after the shift: if the removed current slot now holds its successor, that one is
  // current; if it was the last used one, the choice falls back to slot 0.
  if (i == currentProfile && !isUsed(i)) currentProfile = 0;
}

// The name survives, so the slot stays in use, but the new id cuts it off from its savegame files.
void ProfileManager::resetProfile(int i) {
  KIV_ASSERT(i >= 0 && i < SLOTS);
  profiles[i].reset();
}

void ProfileManager::setCurrent(int i) {
  KIV_ASSERT(i >= 0 && i < SLOTS);
  currentProfile = i;
  onCurrentProfileChanged();
}

void ProfileManager::onCurrentProfileChanged() {
  KIV_LOG("Changing profile to '%s'...", getCurrent().name);
  newestHighScore = -1;
}

// Relies on the table being sorted from high to low. A tie ranks below the older entries: against
// 900, 500, 500, 100 a score of 500 gets 3. The result is -1 when no entry is lower.
int ProfileManager::getHighScoreRank(int32_t score) const {
  for (int i = 0; i < SavedSettings::HIGHSCORE_COUNT; ++i)
    if (settings.highScores[i].score < score) return i;
  return -1;
}

void ProfileManager::addHighScore(int32_t score, int32_t level, int32_t difficulty, bool noCheats) {
  int p = getHighScoreRank(score);
  newestHighScore = p;
  if (p < 0) return;
  SavedSettings::HighScoreEntry* table = settings.highScores;
  // Runs from the bottom up so that each entry is copied before it is overwritten; the last one
  // drops out.
  for (int j = SavedSettings::HIGHSCORE_COUNT - 1; j > p; --j) table[j] = table[j - 1];
  SavedSettings::HighScoreEntry& e = table[p];
  e = SavedSettings::HighScoreEntry();
  // Reads sizeof e.name bytes from the profile's 16-byte name, so the entry's field must not be
  // larger.
  std::memcpy(e.name, getCurrent().name, sizeof e.name);
  e.score = score;
  e.level = level;
  e.difficulty = difficulty;
  e.time = static_cast<uint32_t>(plat::sys::crtTime());
  if (!noCheats) {
    // A byte of value 1 is no hexadecimal digit, so this entry cannot be taken for one carrying a
    // verification text.
    e.verification[0] = 1;
    return;
  }
  // Must come after all the fields are set, because the text is computed from them.
  std::string hex = verificationOf(settings, e);
  std::memcpy(e.verification, hex.data(), sizeof e.verification);
}

// The values are joined without separators, and the time is printed as a signed number. Any change
// of order or format makes the entries already stored disagree.
std::string ProfileManager::verificationOf(const SavedSettings& settings,
                                           const SavedSettings::HighScoreEntry& e) {
  MD5 md5;
  md5.updateString(Kiv::format("%d%s%s%s%d%d%d%d", HIGHSCORE_KEY, settings.productToken, settings.versionText,
                               e.name, e.score, e.level, e.difficulty, static_cast<int32_t>(e.time)));
  return md5.finalHex();
}
