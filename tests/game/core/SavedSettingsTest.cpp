/*
 * Checks the settings file against images built byte by byte, so that the layout on disk is pinned
 * down independently of the class that reads and writes it. A test typically writes an image,
 * constructs a SavedSettings, which loads it, looks at the fields, and then destroys the object,
 * which saves it again. The saved bytes can be read only after that destruction. Clock and random
 * generator are set beforehand, since both leave their mark in the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameVersion.h"
#include "engine/core/Logger.h"
#include "engine/core/MD5.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "platform/Sys.h"
#include "support/TestEngine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A fixed time in seconds, so that stored times can be compared exactly. It fits in a positive
// 32-bit integer, which a check further down relies on.
constexpr int64_t kNow = 1700000000;

// Writes the lowest n bytes, least significant first: 100 in four bytes becomes 64 00 00 00 in
// hexadecimal. n may be at most 8, and the image must already reach to offset + n.
void put(Bytes& b, size_t offset, uint64_t value, int n) {
  for (int i = 0; i < n; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Copies the terminator too, but leaves what follows it in the field as it was, so the filler
// behind a short text stays part of the expected image.
void putText(Bytes& b, size_t offset, const char* text) {
  std::memcpy(b.data() + offset, text, std::strlen(text) + 1);
}

// Gives the stored form of a float without converting its value: -1.0f becomes 0xBF800000, not a
// whole number.
uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// The file of a first run, byte by byte: the record filled from the run-time library's generator
// (seeded as given), then every default at its offset.
Bytes defaultFile(uint32_t seed, int64_t startTime) {
  // 908 bytes are exactly the 227 words of four bytes that the loop below fills.
  Bytes b(908);
  uint32_t state = seed;
  for (size_t word = 0; word < 227; ++word) {
    uint32_t v = 0;
    // Each word takes 32 draws and uses only the lowest bit of each. The first draw ends up as the
    // highest bit, since every later one shifts it left. The number and order of draws must match
    // those of the class, or every filler byte after the first slip would differ.
    for (int bit = 0; bit < 32; ++bit) {
      state = state * 214013u + 2531011u;
      v = v * 2 + (((state >> 16) & 0x7FFF) % 2);
    }
    put(b, word * 4, v, 4);
  }
  putText(b, 0, "VQ4Yorn");
  putText(b, 32, GAME_VERSION);
  b[84] = b[85] = '-';
  put(b, 86, 0, 2);
  // Ten entries of 64 bytes run from 88 to 728, where the single settings begin. Scores fall from
  // 100000 to 10000 and levels from 10 to 1. Of the 32 verification bytes at e + 32 only the first
  // four are cleared; the other 28 keep their filler.
  for (int i = 0; i < 10; ++i) {
    size_t e = 88 + 64 * i;
    put(b, e, 0, 8);
    put(b, e + 8, 0, 8);
    put(b, e + 16, 100000 - 10000 * i, 4);
    put(b, e + 20, 10 - i, 4);
    put(b, e + 24, 0, 4);
    put(b, e + 28, 0, 4);
    put(b, e + 32, 0, 4);
  }
  const std::pair<size_t, uint32_t> words[] = {{728, 1},   {732, 2},  {736, 100}, {744, 1},   {748, 24},
                                               {752, 15},  {760, 2},  {816, 0},   {820, 2},   {824, 1},
                                               {828, 0},   {832, 0},  {848, 203}, {852, 205}, {856, 200},
                                               {860, 208}, {864, 57}, {868, 28},  {872, 20},  {884, 0}};
  // Only the listed offsets are set. The bytes between them are reserved or padding and keep the
  // filler, so the comparison covers them as well.
  for (const auto& [offset, value] : words) put(b, offset, value, 4);
  const std::pair<size_t, uint8_t> flags[] = {{740, 1}, {741, 1}, {742, 0}, {743, 0}, {756, 1}, {764, 0},
                                              {765, 1}, {766, 0}, {767, 0}, {799, 0}, {888, 1}};
  for (const auto& [offset, value] : flags) b[offset] = value;
  put(b, 800, 2, 2);  // the cleared address: IPv4, 0.0.0.0:0
  put(b, 802, 0, 8);
  put(b, 810, 0, 6);
  put(b, 836, floatBits(0.0f), 4);
  put(b, 840, floatBits(0.0f), 4);
  put(b, 844, floatBits(-1.0f), 4);
  put(b, 876, static_cast<uint64_t>(startTime), 8);
  return b;
}

// The offsets where two images differ, for a readable failure.
std::string differences(const Bytes& got, const Bytes& want) {
  // Must come first, because the loop below indexes both images by the length of one. An empty
  // result means that they are equal; a music volume of 7 where 15 was expected reads "
  // 752:7!=15".
  if (got.size() != want.size())
    return "size " + std::to_string(got.size()) + " != " + std::to_string(want.size());
  std::string out;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      out += " " + std::to_string(i) + ":" + std::to_string(got[i]) + "!=" + std::to_string(want[i]);
  return out;
}

class SavedSettingsTest : public ::testing::Test {
 protected:
  // The clock is set before a test can construct any settings, and the destructor puts it to 0
  // again so that the fixed time doesn't carry over into other tests.
  SavedSettingsTest() { plat::sys::setCrtTimeForTests(kNow); }
  ~SavedSettingsTest() override { plat::sys::setCrtTimeForTests(0); }

  // Seeds the generator immediately before construction, so that nothing else draws from it in
  // between. The filler of a first run then equals that of defaultFile with the same seed.
  std::unique_ptr<SavedSettings> make(uint32_t seed = 77) {
    plat::sys::crtSrand(seed);
    return std::make_unique<SavedSettings>();
  }
  std::string path() const { return engine.folder() + "/VQ4Yorn.hst"; }
  void writeFile(const Bytes& b) { writeBytes(path(), b); }
  Bytes readFile() const { return readBytes(path()); }

  TestEngine engine;
};

TEST_F(SavedSettingsTest, AFirstRunWritesTheDefaultsInTheirLayout) {
  auto s = make(77);
  EXPECT_EQ(s->keyFire, 57);
  EXPECT_EQ(s->highScores[9].score, 10000);
  EXPECT_EQ(s->highScores[9].level, 1);
  // The file is written when the object is destroyed, so this has to come before the read.
  s.reset();
  EXPECT_EQ(differences(readFile(), defaultFile(77, kNow)), "");
}

TEST_F(SavedSettingsTest, FieldsAreReadAtTheirOffsets) {
  // Seed 5 is not the one make() uses, so filler from the file can be told from filler that the
  // constructor produced.
  Bytes file = defaultFile(5, 1234);
  put(file, 752, 7, 4);   // music volume
  put(file, 864, 29, 4);  // fire key
  putText(file, 767, "friends");
  file[799] = 1;
  // The first two bytes are the address family. The port follows with its high byte first, 0x59 *
  // 256 + 0xDE = 23006, and then come the four parts of the IP address.
  const uint8_t master[] = {2, 0, 0x59, 0xDE, 10, 0, 0, 1};
  std::memcpy(file.data() + 800, master, sizeof master);
  putText(file, 88, "Ace");
  put(file, 88 + 16, 123456, 4);
  put(file, 884, 3600, 4);
  writeFile(file);
  auto s = make();
  EXPECT_EQ(s->musicVolume, 7);
  EXPECT_EQ(s->keyFire, 29);
  EXPECT_STREQ(s->gameKeyword, "friends");
  EXPECT_TRUE(s->bNetworkConfigured);
  EXPECT_EQ(s->masterServerAddress.toString(), "10.0.0.1:23006");
  EXPECT_STREQ(s->highScores[0].name, "Ace");
  EXPECT_EQ(s->highScores[0].score, 123456);
  EXPECT_EQ(s->totalPlayTime, 3600);
  EXPECT_EQ(s->lastStartTime, kNow);  // the later of the stored time and now
  s.reset();
  Bytes saved = readFile();
  // The one change expected: the start time goes from 1234 to the present. The play time stays at
  // 3600 because the clock doesn't move between loading and saving.
  put(file, 876, static_cast<uint64_t>(kNow), 8);
  EXPECT_EQ(differences(saved, file),
            "");  // every other byte, reserved ones included, survives the round trip
}

// An uploaded record, as the web host reads it.
TEST_F(SavedSettingsTest, ARecordOfAnotherMachineIsReadFromItsBytesAndLeavesThisMachinesFileAlone) {
  for (bool localFile : {false, true}) {
    SCOPED_TRACE(localFile ? "beside a file of this machine" : "without a file here");
    const Bytes local = defaultFile(5, 1234);
    // The path is cleared first, so that each round begins from its own state and not from what
    // the round before left there.
    std::filesystem::remove(path());
    if (localFile) writeFile(local);
    Bytes uploaded = defaultFile(9, 77);
    put(uploaded, 752, 7, 4);  // music volume
    putText(uploaded, 88, "Ace");
    put(uploaded, 88 + 16, 123456, 4);
    {
      // The inner scope destroys the record before the file is looked at. A record that saved
      // itself on destruction, as the settings of this machine do, would be found out by the
      // checks that follow.
      SavedSettings record(uploaded.data(), uploaded.size());
      EXPECT_EQ(record.musicVolume, 7);
      EXPECT_STREQ(record.highScores[0].name, "Ace");
      EXPECT_EQ(record.highScores[0].score, 123456);
      EXPECT_EQ(record.lastStartTime, 77) << "not this run's start";
      const auto image = record.toBytes();
      EXPECT_EQ(differences(Bytes(image.begin(), image.end()), uploaded), "");
    }
    EXPECT_EQ(std::filesystem::exists(path()), localFile);
    if (localFile) {
      EXPECT_EQ(differences(readFile(), local), "");
    }
  }
}

// A file of another kind is none of the player's settings: the run takes the defaults. One of
// another size fills what it holds of the record, the rest keeping the defaults. Either is copied
// beside itself (the copy of an earlier damage replaced) and one line says which file, what was
// wrong, what the run took and where the copy is; the close then writes a whole file. A file of an
// earlier version loads, as their layouts are the same.
TEST_F(SavedSettingsTest, AFileThatDoesNotLoadWholeIsKeptAside) {
  // Three values differ from the defaults, and their places matter: name and score lie within the
  // first 152 bytes, which end exactly after the first entry (88 + 64), while the frame rate at
  // 736 lies beyond. The pair of score and frame rate thus shows how much of a file was taken.
  Bytes good = defaultFile(9, 0);
  putText(good, 88, "Bee");
  put(good, 88 + 16, 555, 4);
  put(good, 736, 60, 4);
  // The texts go in before the size changes, so that cutting can go through them: at 40 bytes only
  // the first eight of the version field are left. A longer file is filled up with 0xAB.
  auto with = [&](size_t size, const char* token, const char* version) {
    Bytes b = good;
    std::copy_n(token, std::strlen(token) + 1, b.begin());
    std::copy_n(version, std::strlen(version) + 1, b.begin() + 32);
    b.resize(size, 0xAB);
    return b;
  };
  Bytes random(908);
  // Looks random but is the same on every run, so a failure can be repeated.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  const std::string defaults = "the defaults";
  const struct {
    const char* what;
    Bytes file;
    std::string problem;  // empty: it loads
    std::string taken;
    int score, frameRate;  // the first entry's and the cap's, as the run has them
  } cases[] = {
      {"cut short", with(152, "VQ4Yorn", GAME_VERSION), "it holds 152 bytes, not 908",
       "its first 152 bytes and the defaults for the rest", 555, 100},
      {"cut within its version", with(40, "VQ4Yorn", GAME_VERSION), "it holds 40 bytes, not 908", defaults,
       100000, 100},
      {"too long", with(2000, "VQ4Yorn", GAME_VERSION), "it holds 2000 bytes, not 908", "its first 908 bytes",
       555, 60},
      {"random bytes", random, "it is no settings file of this game", defaults, 100000, 100},
      {"another product", with(908, "Cheat", GAME_VERSION), "it is no settings file of this game", defaults,
       100000, 100},
      {"no version", with(908, "VQ4Yorn", "v3"), "it names no version of the game", defaults, 100000, 100},
      {"a later version", with(908, "VQ4Yorn", "9.99"),
       std::string("it was written by version 9.99, later than this one, ") + GAME_VERSION, defaults, 100000,
       100},
      {"an earlier version", with(908, "VQ4Yorn", "3.20"), "", "", 555, 60},
  };
  const std::string copy = path() + ".bad";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(c.file);
    // The log grows from case to case. Its length so far lets the checks below look only at what
    // this case added.
    const std::string logBefore = engine.readFile("VQ4Yorn.log");
    auto s = make();
    EXPECT_EQ(s->highScores[0].score, c.score);
    // Only the prepared entry has the score 555, so the name must come with it, and must be empty
    // wherever the defaults were taken.
    EXPECT_STREQ(s->highScores[0].name, c.score == 555 ? "Bee" : "");
    EXPECT_EQ(s->maxFrameRate, c.frameRate);
    // Holds for every case, the accepted file of an earlier version included: once loaded, the
    // settings carry this version's text.
    EXPECT_STREQ(s->versionText, GAME_VERSION);
    s.reset();
    Logger::flushNow();
    const std::string line = "SavedSettings::loadSavedSettings(): " + path() + " does not load whole (" +
                             c.problem + "): this run uses " + c.taken + ", and the file is kept as " + copy +
                             ".\r\n";
    const std::string logged = engine.readFile("VQ4Yorn.log").substr(logBefore.size());
    if (c.problem.empty()) {
      // The accepted file must not be reported. The copy isn't checked for it, since the one from
      // the case before still lies there.
      EXPECT_EQ(logged.find("does not load whole"), std::string::npos) << logged;
      continue;
    }
    EXPECT_EQ(occurrences(logged, "does not load whole"), 1u) << logged;
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
    // Every case uses the same name for its copy, so equality here also shows that the previous
    // copy was replaced.
    EXPECT_EQ(readBytes(copy), c.file) << "the copy is the damaged file, the newest one";
    EXPECT_EQ(readFile().size(), 908u) << "the close writes a whole file";
  }
}

// The verification covers the version text, which reading stamps with this version's: a score
// that the version which wrote the file had verified is verified under this one too, and no other.
TEST_F(SavedSettingsTest, ScoresVerifiedByAnEarlierVersionStayVerified) {
  // The digest runs over the texts joined without separators, the numbers in decimal and the time
  // as a signed 32-bit value. Its 32 hexadecimal digits fill the verification field exactly, which
  // leaves no room for a terminator.
  auto verification = [](const char* version, const char* name, int score, int level, int difficulty,
                         uint32_t time) {
    MD5 md5;
    md5.updateString(std::to_string(ProfileManager::HIGHSCORE_KEY) + "VQ4Yorn" + version + name +
                     std::to_string(score) + std::to_string(level) + std::to_string(difficulty) +
                     std::to_string(static_cast<int32_t>(time)));
    return md5.finalHex();
  };
  auto entry = [](Bytes& file, int i, const char* name, int score, int level, int difficulty, uint32_t time,
                  const std::string& verification) {
    size_t e = 88 + 64 * static_cast<size_t>(i);
    // Clears all 16 bytes of the name, as putText writes only up to the terminator.
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(e),
              file.begin() + static_cast<std::ptrdiff_t>(e + 16), 0);
    putText(file, e, name);
    put(file, e + 16, static_cast<uint32_t>(score), 4);
    put(file, e + 20, static_cast<uint32_t>(level), 4);
    put(file, e + 24, static_cast<uint32_t>(difficulty), 4);
    put(file, e + 28, time, 4);
    std::memcpy(file.data() + e + 32, verification.data(), 32);
  };
  // The length is given explicitly, because a string built from the literal alone would end at its
  // first zero byte. The result is 4 + 28 = 32 bytes, a full field that is no digest at all.
  const std::string cheated = std::string("\x01\0\0\0", 4) + std::string(28, '\0');
  // For a file of this very version the digest after loading equals the one stored; for 3.20 it
  // has to be computed anew.
  for (const char* written : {"3.20", GAME_VERSION}) {
    SCOPED_TRACE(written);
    Bytes file = defaultFile(3, 0);
    putText(file, 32, written);
    entry(file, 0, "Ann", 300000, 90, 1, 1700000000, verification(written, "Ann", 300000, 90, 1, 1700000000));
    entry(file, 1, "Bob", 200000, 50, 0, 1700000100, cheated);
    // Its score raised after it was verified.
    entry(file, 2, "Eve", 190000, 40, 2, 1700000200, verification(written, "Eve", 150000, 40, 2, 1700000200));
    writeFile(file);
    auto s = make();
    auto verificationOf = [&](int i) {
      // Takes the 32 bytes by length, since the field has no terminator and may hold zeros.
      return std::string(reinterpret_cast<const char*>(s->highScores[i].verification), 32);
    };
    EXPECT_EQ(verificationOf(0), verification(GAME_VERSION, "Ann", 300000, 90, 1, 1700000000));
    EXPECT_EQ(verificationOf(1), cheated);
    // The digest was made for 150000 but the entry says 190000, so it doesn't match and is left as
    // it was written. Renewing it would have turned the raised score into a verified one.
    EXPECT_EQ(verificationOf(2), verification(written, "Eve", 150000, 40, 2, 1700000200));
  }
}

TEST_F(SavedSettingsTest, ValuesOutsideTheirMenusAreBroughtBack) {
  // The check is a function because the fields differ in type, and a few cases look at two of them
  // at once.
  struct Case {
    size_t offset;
    uint32_t stored;
    std::function<bool(const SavedSettings&)> check;
  };
  // Numbers in a range go to its nearer end: a frame rate of 1000 becomes 400, and 0xFFFFFFFF,
  // read as -1, becomes 25. Likewise the volume 0xFFFFFFFB is -5 and becomes 0. Where no end is
  // nearest in meaning, the default returns: an unusable key code gives 208 or 203 again, and a
  // NaN gives -1. The country code is stored low byte first, so 0x4247 reads "GB" and is kept,
  // while 0x2161 reads "a!" and becomes "--".
  const std::vector<Case> cases = {
      {728, 5, [](const SavedSettings& s) { return s.detailLevel == 1; }},
      {732, 0, [](const SavedSettings& s) { return s.videoMode == 1; }},
      {736, 1000, [](const SavedSettings& s) { return s.maxFrameRate == 400; }},
      {736, 0xFFFFFFFF, [](const SavedSettings& s) { return s.maxFrameRate == 25; }},
      {744, 3, [](const SavedSettings& s) { return s.audioQuality == 2; }},
      {748, 0xFFFFFFFB, [](const SavedSettings& s) { return s.soundVolume == 0; }},
      {752, 99, [](const SavedSettings& s) { return s.musicVolume == 24; }},
      {760, 9, [](const SavedSettings& s) { return s.sensitivity == 4; }},
      {816, 7, [](const SavedSettings& s) { return s.connectionType == 3 && s.maxPlayers == 2; }},
      {820, 9, [](const SavedSettings& s) { return s.maxPlayers == 2; }},  // dial-up allows two
      {824, 3, [](const SavedSettings& s) { return s.searchRange == 2; }},
      {832, 500, [](const SavedSettings& s) { return s.countryIndex == 239; }},
      {860, 312, [](const SavedSettings& s) { return s.keyDown == 208; }},
      {848, 0xFFFFFFFF, [](const SavedSettings& s) { return s.keyLeft == 203; }},
      {844, 0x7FC00000, [](const SavedSettings& s) { return s.location.z == -1.0f; }},  // NaN
      {84, 0x2161, [](const SavedSettings& s) { return s.countryCode[0] == '-' && s.countryCode[1] == '-'; }},
      {84 + 0, 0x4247,
       [](const SavedSettings& s) { return s.countryCode[0] == 'G' && s.countryCode[1] == 'B'; }},
      {88 + 64 * 9 + 24, 3, [](const SavedSettings& s) { return s.highScores[9].difficulty == 2; }},
      {884, 0x80000000, [](const SavedSettings& s) { return s.totalPlayTime == 0; }},
  };
  for (const Case& c : cases) {
    // A fresh image for each case, so that a value can't be corrected because of an earlier one.
    Bytes file = defaultFile(3, 0);
    // The country code is two bytes wide; all the other values here are words of four.
    put(file, c.offset, c.stored, c.offset == 84 ? 2 : 4);
    writeFile(file);
    auto s = make();
    EXPECT_TRUE(c.check(*s)) << "offset " << c.offset << " value " << c.stored;
  }

  Bytes file = defaultFile(3, 0);
  std::memset(file.data() + 767, 'k', 32);  // a keyword without its terminator
  std::memset(file.data() + 88, 'n', 16);   // a name without its terminator
  writeFile(file);
  auto s = make();
  // Both texts are cut to 15 characters, although the keyword had 32 bytes filled and the name 16.
  // The cut provides the terminator without which reading them would run on into the next field.
  EXPECT_EQ(std::string(s->gameKeyword), std::string(15, 'k'));
  EXPECT_EQ(std::string(s->highScores[0].name), std::string(15, 'n'));
}

TEST_F(SavedSettingsTest, PlayTimeAddsTheRunUnlessTheClockWentBack) {
  Bytes file = defaultFile(1, kNow - 500);
  put(file, 884, 50, 4);
  writeFile(file);
  auto s = make();
  EXPECT_EQ(s->lastStartTime, kNow);
  // The run lasts 100 seconds by the set clock, so the stored 50 become 150. The start time saved
  // is that of the beginning, not of the close.
  plat::sys::setCrtTimeForTests(kNow + 100);
  s.reset();
  Bytes saved = readFile();
  // The low two bytes are enough for a total this small.
  EXPECT_EQ(saved[884] | saved[885] << 8, 150);
  EXPECT_EQ(saved[876] | saved[877] << 8 | saved[878] << 16 | saved[879] << 24, static_cast<int>(kNow));

  // A start time in the future stays, and the run adds nothing.
  put(file, 876, static_cast<uint64_t>(kNow + 9000), 8);
  writeFile(file);
  plat::sys::setCrtTimeForTests(kNow);
  s = make();
  EXPECT_EQ(s->lastStartTime, kNow + 9000);
  // Even at the close the clock is 8900 seconds short of the stored start. Adding the difference
  // would make the total negative, so it has to stay at 50.
  plat::sys::setCrtTimeForTests(kNow + 100);
  s.reset();
  saved = readFile();
  EXPECT_EQ(saved[884] | saved[885] << 8, 50);
}

}  // namespace
