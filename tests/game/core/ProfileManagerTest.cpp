#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

constexpr int64_t kNow = 1700000000;

void put(Bytes& b, size_t offset, uint64_t value, int n) {
  for (int i = 0; i < n; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

size_t slot(int i) {
  return 24 + 224 * static_cast<size_t>(i);
}

// Stores the file's digest: the prefix value, then the 2264 bytes with the digest field zero.
void seal(Bytes& b) {
  std::memset(b.data() + 4, 0, 16);
  MD5::Digest d = MD5::digest(ProfileData::DIGEST_PREFIX, b.data(), static_cast<uint32_t>(b.size()));
  std::memcpy(b.data() + 4, d.data(), 16);
}

// Two profiles, "Ace" (current) and "Bee", byte by byte.
Bytes twoProfiles() {
  Bytes b(2264, 0);
  put(b, 0, 4, 4);   // newest high-score place
  put(b, 20, 1, 4);  // current profile
  std::memcpy(b.data() + slot(0) + 8, "Ace", 3);
  put(b, slot(0) + 24, 0x12345678, 4);
  put(b, slot(0) + 32, 500, 8);      // career score
  b[slot(0) + 120 + 4] = 1;          // unlockable 4 earned
  put(b, slot(0) + 128 + 16, 1, 4);  // and on
  put(b, slot(0) + 156 + 12, 2, 4);  // medal 3 twice
  put(b, slot(0) + 208, 2, 4);       // difficulty
  b[slot(0) + 212] = 1;              // a wave savegame
  put(b, slot(0) + 216, 3, 4);       // kept lives
  put(b, slot(0) + 220, 5, 4);       // kept weapon power
  std::memcpy(b.data() + slot(1) + 8, "Bee", 3);
  put(b, slot(1) + 24, 0xCAFEF00D, 4);
  seal(b);
  return b;
}

class ProfileManagerTest : public ::testing::Test {
 protected:
  ProfileManagerTest() { plat::sys::setCrtTimeForTests(kNow); }
  ~ProfileManagerTest() override { plat::sys::setCrtTimeForTests(0); }

  std::string path() const { return engine.folder() + "/VQ4Yorn.pro"; }
  void writeFile(const Bytes& b) { writeBytes(path(), b); }
  Bytes readFile() const { return readBytes(path()); }
  std::unique_ptr<ProfileManager> make() { return std::make_unique<ProfileManager>(settings); }

  TestEngine engine;
  SavedSettings settings;
};

TEST_F(ProfileManagerTest, TheFileIsReadFieldByFieldAndWrittenBackTheSame) {
  writeFile(twoProfiles());
  auto m = make();
  EXPECT_EQ(m->getCount(), 2);
  EXPECT_EQ(m->currentProfile, 1);
  EXPECT_EQ(m->newestHighScore, 4);
  const ProfileData& ace = m->profiles[0];
  EXPECT_EQ(m->getName(0), "Ace");
  EXPECT_EQ(ace.id, 0x12345678u);
  EXPECT_EQ(ace.statistics.score, 500);
  EXPECT_TRUE(ace.unlockEarned[4]);
  EXPECT_EQ(ace.unlockEnabled[4], 1);
  EXPECT_EQ(ace.medals[3], 2);
  EXPECT_EQ(ace.difficulty, 2);
  EXPECT_TRUE(ace.bSavegame[0]);
  EXPECT_FALSE(ace.bSavegame[1]);
  EXPECT_TRUE(ace.hasSavegame());
  EXPECT_EQ(ace.keptLives, 3);
  EXPECT_EQ(ace.keptWeaponPower, 5);
  EXPECT_EQ(m->profiles[1].id, 0xCAFEF00Du);
  m.reset();
  EXPECT_EQ(readFile(), twoProfiles());
}

TEST_F(ProfileManagerTest, AnyChangedByteLosesEveryProfile) {
  for (size_t offset : {size_t{3}, size_t{8}, slot(0) + 9, slot(0) + 2, slot(9) + 223}) {
    Bytes b = twoProfiles();
    b[offset] ^= 0x01;
    writeFile(b);
    auto m = make();
    EXPECT_EQ(m->getCount(), 0) << offset;
    EXPECT_EQ(m->currentProfile, 0);
    EXPECT_EQ(m->newestHighScore, -1);
  }
}

// A file that fails its digest (cut short, random bytes, a file sealed by another build's prefix)
// leaves ten empty profiles; a longer one whose first 2264 bytes are sealed loads them. Either is
// copied beside itself first (the copy of an earlier damage replaced), and one line says which
// file, what was wrong, what the run took and where the copy is.
TEST_F(ProfileManagerTest, AFileThatDoesNotLoadWholeIsKeptAside) {
  Bytes shorter = twoProfiles(), longer = twoProfiles(), random(2264), otherBuild = twoProfiles();
  shorter.resize(1000);
  longer.resize(3000, 0x11);
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<uint8_t>(i * 2246822519u >> 11);
  std::memset(otherBuild.data() + 4, 0, 16);
  const MD5::Digest d = MD5::digest(ProfileData::DIGEST_PREFIX + 1, otherBuild.data(), 2264);
  std::memcpy(otherBuild.data() + 4, d.data(), 16);
  const struct {
    const char* what;
    Bytes file;
    const char* problem;
    const char* taken;
    int profiles;
  } cases[] = {
      {"cut short", shorter, "it holds 1000 bytes, not 2264", "the defaults", 0},
      {"too long", longer, "it holds 3000 bytes, not 2264", "its first 2264 bytes", 2},
      {"random bytes", random, "its digest does not match what it holds", "the defaults", 0},
      {"another build's", otherBuild, "its digest does not match what it holds", "the defaults", 0},
  };
  const std::string copy = path() + ".bad";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(c.file);
    const std::string logBefore = engine.readFile("VQ4Yorn.log");
    auto m = make();
    EXPECT_EQ(m->getCount(), c.profiles);
    if (c.profiles == 0) {
      EXPECT_EQ(m->currentProfile, 0);
    }
    m.reset();
    Logger::flushNow();
    const std::string logged = engine.readFile("VQ4Yorn.log").substr(logBefore.size());
    EXPECT_EQ(occurrences(logged, "does not load whole"), 1u) << logged;
    EXPECT_NE(logged.find("ProfileManager::load(): " + path() + " does not load whole (" + c.problem +
                          "): this run uses " + c.taken + ", and the file is kept as " + copy + ".\r\n"),
              std::string::npos)
        << logged;
    EXPECT_EQ(readBytes(copy), c.file) << "the copy is the damaged file, the newest one";
    EXPECT_EQ(readFile().size(), 2264u) << "the close writes a whole file";
  }
}

TEST_F(ProfileManagerTest, AGoodDigestIsFollowedByEveryFieldBroughtIntoRange) {
  Bytes b = twoProfiles();
  put(b, 0, 10, 4);                                     // newest place past the table
  put(b, 20, 12, 4);                                    // current index past the slots
  std::memset(b.data() + slot(1) + 8, 'x', 16);         // a name without terminator
  put(b, slot(1) + 128, 7, 4);                          // a switch that is neither off nor on
  put(b, slot(1) + 156, 0xFFFFFFFD, 4);                 // a negative medal count
  put(b, slot(1) + 208, 5, 4);                          // difficulty 5
  put(b, slot(1) + 32 + 16, 0x7FF8000000000000ull, 8);  // a NaN flight time
  put(b, slot(1) + 216, 0xFFFFFFFF, 4);                 // kept lives -1
  seal(b);
  writeFile(b);
  auto m = make();
  EXPECT_EQ(m->newestHighScore, -1);
  EXPECT_EQ(m->currentProfile, 0);
  const ProfileData& p = m->profiles[1];
  EXPECT_EQ(std::string(p.name), std::string(15, 'x'));
  EXPECT_EQ(p.unlockEnabled[0], 1);
  EXPECT_EQ(p.medals[0], 0);
  EXPECT_EQ(p.difficulty, 2);
  EXPECT_EQ(p.statistics.time, 0.0);
  EXPECT_EQ(p.keptLives, 0);
}

TEST_F(ProfileManagerTest, AddRemoveAndChoose) {
  auto m = make();
  ASSERT_EQ(m->getCount(), 0);
  for (int i = 0; i < 10; ++i) m->add("P" + std::to_string(i));
  EXPECT_EQ(m->currentProfile, 9);
  EXPECT_NE(engine.readFile("VQ4Yorn.log")
                .find("ProfileManager::onCurrentProfileChanged(): Changing profile to 'P9'..."),
            std::string::npos);
  m->add("Eleventh");
  EXPECT_EQ(m->getCount(), 10);
  EXPECT_EQ(m->currentProfile, 9);

  uint32_t id4 = m->profiles[4].id;
  m->setCurrent(3);
  m->remove(3);
  EXPECT_EQ(m->getCount(), 9);
  for (int i = 3; i < 9; ++i) EXPECT_EQ(m->getName(i), "P" + std::to_string(i + 1));
  EXPECT_FALSE(m->isUsed(9));
  EXPECT_EQ(m->profiles[3].id, id4);
  EXPECT_EQ(m->currentProfile, 3);  // the slot is used again, by the next profile

  uint32_t oldId = m->profiles[9].id;
  m->add("New");
  EXPECT_EQ(m->currentProfile, 9);
  EXPECT_NE(m->profiles[9].id, oldId);  // a reused slot gets a fresh id, so old savegames are not found
  EXPECT_EQ(m->newestHighScore, -1);

  auto single = make();
  while (single->getCount() > 0) single->remove(0);
  single->add("Only");
  single->remove(0);
  EXPECT_EQ(single->getCount(), 0);
  EXPECT_EQ(single->currentProfile, 0);
}

TEST_F(ProfileManagerTest, HighScoresEnterBelowEqualScoresAndCarryTheirVerification) {
  auto m = make();
  settings.resetHighScores();
  EXPECT_EQ(m->getHighScoreRank(100001), 0);
  EXPECT_EQ(m->getHighScoreRank(100000), 1);  // an equal score goes below
  EXPECT_EQ(m->getHighScoreRank(10000), -1);

  m->newestHighScore = 3;
  m->addHighScore(10000, 1, 0, true);
  EXPECT_EQ(m->newestHighScore, -1);
  EXPECT_EQ(settings.highScores[9].score, 10000);

  m->add("Ace");
  m->addHighScore(250000, 37, 2, true);
  EXPECT_EQ(m->newestHighScore, 0);
  const SavedSettings::HighScoreEntry& e = settings.highScores[0];
  EXPECT_STREQ(e.name, "Ace");
  EXPECT_EQ(e.score, 250000);
  EXPECT_EQ(e.level, 37);
  EXPECT_EQ(e.difficulty, 2);
  EXPECT_EQ(e.time, static_cast<uint32_t>(kNow));
  EXPECT_EQ(settings.highScores[1].score, 100000);
  EXPECT_EQ(settings.highScores[9].score, 20000);  // the old tenth entry is gone
  MD5 md5;
  md5.updateString(std::to_string(ProfileManager::HIGHSCORE_KEY) + "VQ4Yorn" + GAME_VERSION + "Ace" +
                   "250000" + "37" + "2" + std::to_string(kNow));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.verification), 32), md5.finalHex());

  m->addHighScore(95000, 20, 1, false);  // cheats were used
  EXPECT_EQ(m->newestHighScore, 2);
  const uint8_t cheated[] = {1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(settings.highScores[2].verification, cheated, 4), 0);
}

}  // namespace
