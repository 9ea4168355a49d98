/*
 * Holds the settings in memory and moves them to and from their fixed byte record. One function,
 * transfer, defines the layout for both directions. A normal construction fills the fields with
 * random bits, sets the defaults over them and then lays the file over both; a record given as
 * bytes starts from the defaults alone and leaves the file untouched. Bytes taken from either
 * source pass through clampLoaded, which needs the version text as it was read before it stamps
 * the current one. Destruction adds the time since lastStartTime and saves, but only for an object
 * that owns the file.
 */
#include "game/core/SavedSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/ByteRecord.h"
#include "engine/core/DataPath.h"
#include "engine/core/Kiv.h"
#include "engine/core/SavedFile.h"
#include "engine/core/SavedOptions.h"
#include "game/core/ProfileManager.h"
#include "platform/Fs.h"
#include "platform/Sys.h"

namespace {

// Key codes run 0 to 311 (keyboard, joystick and mouse).
constexpr int32_t kKeyCodes = 312;
// Bounds countryIndex, so 239 is the highest index a loaded record keeps.
constexpr int32_t kCountries = 240;

// Writes the text and its terminator and leaves the rest of the field as it was.
void stamp(char* field, size_t size, const char* text) {
  // Text that is too long is cut so that the terminator still fits: nine characters for a field of
  // 8 leave seven and the zero. The size must be at least 1.
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(field, text, n);
  field[n] = '\0';
}

bool isCountryLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// Digits, a point and digits, as every version of the game is named.
bool isVersionText(const std::string& text) {
  // Only the first point splits the text: "1.2" passes, "1.2.3" fails because its second half
  // "2.3" holds a point, and "5." fails on an empty half.
  const size_t point = text.find('.');
  auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  return point != std::string::npos && digits(text.substr(0, point)) && digits(text.substr(point + 1));
}

}  // namespace

// Offsets count from the start of the entry, not of the whole record; the fields fill its 64 bytes
// without a gap.
void SavedSettings::HighScoreEntry::transfer(ByteRecord& record) {
  record.text(0, name, sizeof name);
  record.i32(16, score);
  record.i32(20, level);
  record.i32(24, difficulty);
  record.u32(28, time);
  record.bytes(32, verification, sizeof verification);
}

SavedSettings* SavedSettings::running = nullptr;

SavedSettings::SavedSettings() {
  initSavedSettings();
}

// The defaults must come first, because loadFromBytes lays the data over the fields as they stand
// and a short record keeps the rest of them.
SavedSettings::SavedSettings(const uint8_t* data, size_t size) : ownFile(false) {
  setDefaults();
  loadFromBytes(data, size);
}

SavedSettings::~SavedSettings() {
  if (ownFile) addPlayTimeAndSave();
}

void SavedSettings::initSavedSettings() {
  // Bytes that no default sets keep random values, one bit per call, the first call the highest bit.
  std::array<uint8_t, SIZE> image{};
  // 908 bytes make 227 whole words, so no byte is left over. Each word is stored low byte first,
  // which puts the first random bit of a word at the top of its fourth byte.
  for (size_t word = 0; word < SIZE / 4; ++word) {
    uint32_t value = 0;
    for (int bit = 0; bit < 32; ++bit) value = value * 2 + static_cast<uint32_t>(plat::sys::crtRand() % 2);
    for (int i = 0; i < 4; ++i) image[word * 4 + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  ByteRecord random(image.data(), image.size(), false);
  random.setRawTexts(true);  // the defaults put the terminators in
  transfer(random);
  // This has to follow the random fill and precede the file: the fill has written noise into the
  // options too, and a missing or rejected file leaves the fields as they are here.
  setDefaults();
  loadSavedSettings();
  int64_t now = plat::sys::crtTime();
  // The start time only moves forward. If the clock was set back, the later stored time stays, and
  // addPlayTimeAndSave adds nothing until the clock has passed it.
  if (now > lastStartTime) lastStartTime = now;
}

void SavedSettings::setDefaults() {
  stamp(productToken, sizeof productToken, PRODUCT_TOKEN);
  stamp(versionText, sizeof versionText, VERSION_TEXT);
  countryCode[0] = countryCode[1] = '-';
  std::memset(reserved86, 0, sizeof reserved86);
  resetHighScores();
  detailLevel = 1;
  videoMode = 2;
  maxFrameRate = 100;
  bFullScreen = true;
  bBilinearFilter = true;
  bVSync = false;
  bShowFPS = false;
  audioQuality = 1;
  soundVolume = 24;
  musicVolume = 15;
  bInGameMusic = true;
  sensitivity = 2;
  bAllowCheats = false;
  bInGameHelp = true;
  bSwapMouseButtons = false;
  stamp(gameKeyword, sizeof gameKeyword, "");
  bNetworkConfigured = false;
  masterServerAddress.clear();
  connectionType = 0;
  maxPlayers = 2;
  searchRange = 1;
  std::memset(reserved828, 0, sizeof reserved828);
  countryIndex = 0;
  location = {0.0f, 0.0f, -1.0f};
  keyLeft = 203;
  keyRight = 205;
  keyUp = 200;
  keyDown = 208;
  keyFire = 57;
  keyMissile = 28;
  keyChat = 20;
  // Zero lets initSavedSettings put the current time here when no file supplies one.
  lastStartTime = 0;
  totalPlayTime = 0;
  bProfileMissing = true;
}

// The default table falls evenly, from 100000 points at level 10 in the first row to 10000 at
// level 1 in the last.
void SavedSettings::resetHighScores() {
  for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
    HighScoreEntry& e = highScores[i];
    std::memset(e.name, 0, sizeof e.name);
    e.score = 100000 - 10000 * i;
    e.level = 10 - i;
    e.difficulty = 0;
    e.time = 0;
    // Clears only the first four bytes. Zeros are no hexadecimal digits and not the cheat value
    // either, so a default row carries no valid verification.
    std::memset(e.verification, 0, 4);
  }
}

// The offsets are the file format: moving one makes existing files read wrongly. The pieces cover
// the record from 0 to the 19 reserved bytes at 889, which end at 908.
void SavedSettings::transfer(ByteRecord& r) {
  r.text(0, productToken, sizeof productToken);
  r.bytes(8, reserved8, sizeof reserved8);
  r.text(VERSION_OFFSET, versionText, sizeof versionText);
  r.bytes(48, reserved48, sizeof reserved48);
  r.bytes(84, countryCode, sizeof countryCode);
  r.bytes(86, reserved86, sizeof reserved86);
  for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
    // Entry i starts at 88 + 64 * i, so the last one starts at 664 and ends just before
    // detailLevel at 728.
    ByteRecord entry = r.sub(88 + HighScoreEntry::SIZE * i, HighScoreEntry::SIZE);
    highScores[i].transfer(entry);
  }
  r.i32(728, detailLevel);
  r.i32(732, videoMode);
  r.i32(736, maxFrameRate);
  r.boolean(740, bFullScreen);
  r.boolean(741, bBilinearFilter);
  r.boolean(742, bVSync);
  r.boolean(743, bShowFPS);
  r.i32(744, audioQuality);
  r.i32(748, soundVolume);
  r.i32(752, musicVolume);
  r.boolean(756, bInGameMusic);
  r.bytes(757, padding757, sizeof padding757);
  r.i32(760, sensitivity);
  r.boolean(764, bAllowCheats);
  r.boolean(765, bInGameHelp);
  r.boolean(766, bSwapMouseButtons);
  r.text(767, gameKeyword, sizeof gameKeyword);
  r.boolean(799, bNetworkConfigured);
  ByteRecord address = r.sub(800, NetAddress::SIZE);
  masterServerAddress.transfer(address);
  r.i32(816, connectionType);
  r.i32(820, maxPlayers);
  r.i32(824, searchRange);
  r.bytes(828, reserved828, sizeof reserved828);
  r.i32(832, countryIndex);
  r.f32(836, location.x);
  r.f32(840, location.y);
  r.f32(844, location.z);
  int32_t* keys[] = {&keyLeft, &keyRight, &keyUp, &keyDown, &keyFire, &keyMissile, &keyChat};
  // The seven bindings take 848 to 875 in this order, which clampLoaded repeats for its defaults.
  for (size_t i = 0; i < std::size(keys); ++i) r.i32(848 + 4 * i, *keys[i]);
  r.i64(876, lastStartTime);
  r.i32(884, totalPlayTime);
  r.boolean(888, bProfileMissing);
  r.bytes(889, reserved889, sizeof reserved889);
}

std::array<uint8_t, SavedSettings::SIZE> SavedSettings::toBytes() const {
  std::array<uint8_t, SIZE> image{};
  ByteRecord out(image.data(), image.size(), true);
  const_cast<SavedSettings*>(this)->transfer(out);  // writing only reads the fields
  return image;
}

void SavedSettings::loadFromBytes(const uint8_t* data, size_t size) {
  // Starting from the current fields lets short input replace only what it covers: 100 bytes
  // change offsets 0 to 99, and the rest is read back unchanged.
  std::array<uint8_t, SIZE> image = toBytes();
  if (size > SIZE) size = SIZE;
  if (size > 0) std::memcpy(image.data(), data, size);
  ByteRecord in(image.data(), image.size(), false);
  transfer(in);
  clampLoaded();
}

void SavedSettings::clampLoaded() {
  stamp(productToken, sizeof productToken, PRODUCT_TOKEN);
  // The verification covers the version text: a score that the version which wrote the file
  // verified is verified again under this one.
  bool verified[HIGHSCORE_COUNT] = {};
  // Has to run while versionText still holds the text that was read; after the stamp below, scores
  // of an older version would no longer match.
  for (int i = 0; i < HIGHSCORE_COUNT; ++i) verified[i] = isVerified(highScores[i]);
  stamp(versionText, sizeof versionText, VERSION_TEXT);
  // Only entries that matched before are signed anew, so a score that failed under its own version
  // still fails.
  for (int i = 0; i < HIGHSCORE_COUNT; ++i)
    if (verified[i] && !isVerified(highScores[i])) {
      std::string hex = ProfileManager::verificationOf(*this, highScores[i]);
      std::memcpy(highScores[i].verification, hex.data(), sizeof highScores[i].verification);
    }
  bool knownCountry = (isCountryLetter(countryCode[0]) && isCountryLetter(countryCode[1])) ||
                      (countryCode[0] == '-' && countryCode[1] == '-');
  // Anything but two capitals or two dashes becomes "--", for example "de" or "D-".
  if (!knownCountry) countryCode[0] = countryCode[1] = '-';
  for (HighScoreEntry& e : highScores) e.difficulty = std::clamp(e.difficulty, 0, 2);
  // The ranges of the option pages and the network screens.
  detailLevel = std::clamp(detailLevel, SavedOptions::kMinDetailLevel, SavedOptions::kMaxDetailLevel);
  videoMode = std::clamp(videoMode, 1, 3);
  maxFrameRate = std::clamp(maxFrameRate, 25, 400);
  audioQuality = std::clamp(audioQuality, 0, 2);
  soundVolume = std::clamp(soundVolume, 0, 24);
  musicVolume = std::clamp(musicVolume, 0, 24);
  sensitivity = std::clamp(sensitivity, 0, 4);
  // The bounded length matters because all 32 bytes read may lack a terminator.
  if (strnlen(gameKeyword, sizeof gameKeyword) > 15) gameKeyword[15] = '\0';  // the keyword box takes 15
  connectionType = std::clamp(connectionType, 0, 3);
  // Depends on connectionType being in range already: type 2 with 4 players comes down to 3, and
  // type 0 leaves exactly 2.
  maxPlayers = std::clamp(maxPlayers, 2, maxPlayersFor(connectionType));
  searchRange = std::clamp(searchRange, 0, 2);
  countryIndex = std::clamp(countryIndex, 0, kCountries - 1);
  // One infinite or NaN coordinate replaces all three, so the location never mixes read and
  // default parts.
  if (!std::isfinite(location.x) || !std::isfinite(location.y) || !std::isfinite(location.z))
    location = {0.0f, 0.0f, -1.0f};
  const int32_t defaults[] = {203, 205, 200, 208, 57, 28, 20};
  int32_t* keys[] = {&keyLeft, &keyRight, &keyUp, &keyDown, &keyFire, &keyMissile, &keyChat};
  for (size_t i = 0; i < std::size(keys); ++i)
    if (*keys[i] < 0 || *keys[i] >= kKeyCodes) *keys[i] = defaults[i];
  if (totalPlayTime < 0) totalPlayTime = 0;
}

bool SavedSettings::isVerified(const HighScoreEntry& entry) const {
  std::string hex = ProfileManager::verificationOf(*this, entry);
  // The length is compared first, so that memcmp cannot read past a shorter string.
  return hex.size() == sizeof entry.verification &&
         std::memcmp(hex.data(), entry.verification, sizeof entry.verification) == 0;
}

int SavedSettings::maxPlayersFor(int type) {
  static const int kMaxPlayers[] = {2, 2, 3, 4, 4, 4, 4, 4};
  return type >= 0 && type < 8 ? kMaxPlayers[type] : 2;
}

std::string SavedSettings::fileName() {
  return getDataPath() + "VQ4Yorn.hst";
}

void SavedSettings::loadSavedSettings() {
  uint8_t data[SIZE];
  int64_t size = 0;
  const uint32_t n = file.load(fileName(), data, sizeof data, &size);
  if (size < 0) return;  // none: the defaults stand
  const char* function = "SavedSettings::loadSavedSettings";
  const std::string foreign = damageOf(data, n);
  if (!foreign.empty()) {
    // Returns before any byte reaches the fields, so the defaults stay complete.
    file.keepDamaged(function, fileName(), foreign);
    return;
  }
  // Another size fills what it holds of the record, the rest keeping the defaults; it is kept too.
  loadFromBytes(data, n);
  if (size == static_cast<int64_t>(SIZE)) return;
  // A 500-byte file is reported with defaults for the rest; a 1000-byte file has its first 908
  // bytes used and no such addition.
  file.keepDamaged(function, fileName(),
                   Kiv::format("it holds %lld bytes, not %d", static_cast<long long>(size), static_cast<int>(SIZE)),
                   Kiv::format("its first %u bytes", n) + (n < SIZE ? " and the defaults for the rest" : ""));
}

// The order of the checks matters: the first guarantees the 48 bytes that the later ones read.
// Versions are compared as decimal numbers, so 1.10 ranks as 1.1, below 1.2.
std::string SavedSettings::damageOf(const uint8_t* data, uint32_t read) {
  if (read < VERSION_OFFSET + sizeof versionText)
    return Kiv::format("it holds %u bytes, not %d", read, static_cast<int>(SIZE));
  // Comparing the terminator too rejects a longer token that merely begins the same way.
  if (std::memcmp(data, PRODUCT_TOKEN, std::strlen(PRODUCT_TOKEN) + 1) != 0)
    return "it is no settings file of this game";
  const char* version = reinterpret_cast<const char*>(data + VERSION_OFFSET);
  const std::string text(version, strnlen(version, sizeof versionText));
  // A length of 16 means that the field has no terminator.
  if (text.size() == sizeof versionText || !isVersionText(text)) return "it names no version of the game";
  // Every version so far has the one layout; a later one may have another.
  if (std::strtod(text.c_str(), nullptr) > std::strtod(VERSION_TEXT, nullptr))
    return "it was written by version " + text + ", later than this one, " + VERSION_TEXT;
  return {};
}

void SavedSettings::saveSavedSettings() {
  std::array<uint8_t, SIZE> image = toBytes();
  file.save("SavedSettings::saveSavedSettings", fileName(), image.data(), image.size());
}

void SavedSettings::addPlayTimeAndSave() {
  // Seconds since the start, from the low 32 bits of both times: 1000 to 4600 adds 3600. Since
  // lastStartTime stays as it is, the total relies on one call per run.
  int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(plat::sys::crtTime()) -
                                         static_cast<uint32_t>(lastStartTime));
  if (elapsed > 0)
    totalPlayTime =
        static_cast<int32_t>(static_cast<uint32_t>(totalPlayTime) + static_cast<uint32_t>(elapsed));
  saveSavedSettings();
}
