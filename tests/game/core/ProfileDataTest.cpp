/*
 * Checks how a profile keeps its two savegames on disk and what a reset leaves of it. Each test
 * has a TestEngine, whose folder holds the files and the log. Savegames go out as a Packet and
 * come back as one, while container() builds the expected bytes independently, so the format is
 * tested and not just the round trip. Loading depends on two things, the profile's flag for the
 * slot and the file named after its id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/MD5.h"
#include "engine/net/Packet.h"
#include "game/core/ProfileData.h"
#include "platform/Fs.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The container byte by byte: the digest of the prefix value and the payload, then the payload.
Bytes container(const Bytes& payload) {
  MD5::Digest d =
      MD5::digest(ProfileData::DIGEST_PREFIX, payload.data(), static_cast<uint32_t>(payload.size()));
  // The length is not stored: the payload is whatever follows the 16 digest bytes, so a payload of
  // 3 bytes makes a file of 19.
  Bytes file(16 + payload.size());
  std::copy(d.begin(), d.end(), file.begin());
  std::copy(payload.begin(), payload.end(), file.begin() + 16);
  return file;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search goes on one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ProfileData, SavegamesAreNamedAfterTheProfileId) {
  TestEngine engine;
  ProfileData p;
  // The id's leading zeros must appear in the name, which has eight lower-case hex digits. Slot 0
  // gets the letter W, slot 1 the letter P, and another slot is a fatal error.
  p.id = 0x00AB12CD;
  EXPECT_EQ(p.getSavegameFile(0), engine.folder() + "/VQ4Yorn.pro.W00ab12cd");
  EXPECT_EQ(p.getSavegameFile(1), engine.folder() + "/VQ4Yorn.pro.P00ab12cd");
  std::string message = fatalMessage([&] { p.getSavegameFile(2); });
  // Finding the text with rfind() from position 0 gives 0 only if the message starts with it; what
  // follows is left open.
  EXPECT_EQ(
      message.rfind(
          "Error: Should not be here.\n Function: ProfileData::getSavegameFile()\n File: game\\ProfileData\n",
          0),
      0u)
      << message;
}

TEST(ProfileData, ASavegameRoundTripsAndADamagedOneIsRefused) {
  TestEngine engine;
  ProfileData p;
  Packet out(64);
  int32_t wave = 17;
  out.doInt(wave);
  uint8_t raw[3] = {9, 8, 7};
  out.doBytes(raw, 3);
  p.saveSavegamePacket(0, out);
  EXPECT_TRUE(p.bSavegame[0]);
  Bytes payload(out.getBuffer(), out.getBuffer() + out.getLength());
  Bytes stored = readBytes(p.getSavegameFile(0));
  EXPECT_EQ(stored, container(payload));

  std::unique_ptr<Packet> in = p.loadSavegamePacket(0);
  ASSERT_NE(in, nullptr);
  EXPECT_FALSE(in->isWriting);
  EXPECT_EQ(Bytes(in->getBuffer(), in->getBuffer() + in->getLength()), payload);
  EXPECT_EQ(in->getInt(), 17);
  EXPECT_NE(engine.readFile("VQ4Yorn.log")
                .find("ProfileData::loadSavegamePacket(): Found saved game. Loading...\r\n"
                      "ProfileData::loadSavegamePacket(): Done.\r\n"),
            std::string::npos);

  // A discarded one stays beside it until the next checkpoint writes over it: the newest copy.
  const std::string copy = p.getSavegameFile(0) + ".bad";
  // One flipped bit in the last payload byte is enough, as the stored digest no longer matches.
  stored[stored.size() - 1] ^= 0x40;
  writeBytes(p.getSavegameFile(0), stored);
  EXPECT_EQ(p.loadSavegamePacket(0), nullptr);
  EXPECT_TRUE(p.bSavegame[0]);  // the flag stays
  EXPECT_EQ(readBytes(copy), stored);
  // One byte too short to hold even the digest, so there is nothing to compare. Its copy replaces
  // that of the flipped file.
  const Bytes cut(stored.begin(), stored.begin() + 15);
  writeBytes(p.getSavegameFile(0), cut);
  EXPECT_EQ(p.loadSavegamePacket(0), nullptr);
  EXPECT_EQ(readBytes(copy), cut);
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_EQ(count(log, "ProfileData::loadSavegamePacket(): Corrupted saved game. Discarding.\r\n"), 1u);
  EXPECT_EQ(count(log, "ProfileData::loadSavegamePacket(): Invalid saved game. Discarding.\r\n"), 1u);
  EXPECT_EQ(count(log, "ProfileData::loadSavegamePacket(): The saved game is kept as " + copy + ".\r\n"), 2u);

  writeBytes(p.getSavegameFile(0), container({}));  // the digest of the prefix alone: an empty payload
  in = p.loadSavegamePacket(0);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->getLength(), 0);
}

TEST(ProfileData, AClearFlagOrAMissingFileLoadsNothingSilently) {
  TestEngine engine;
  ProfileData p;
  // The file itself is sound, so only the clear flag can keep it from being loaded.
  writeBytes(p.getSavegameFile(1), container({1, 2, 3}));
  EXPECT_EQ(p.loadSavegamePacket(1), nullptr);  // flag clear
  p.bSavegame[0] = true;
  EXPECT_EQ(p.loadSavegamePacket(0), nullptr);  // no file
  EXPECT_EQ(engine.readFile("VQ4Yorn.log").find("saved game"), std::string::npos);
  // hasSavegame() goes by the flags alone: it is true here although slot 0 has no file.
  EXPECT_TRUE(p.hasSavegame());
  p.clearSavegameFlag();
  EXPECT_FALSE(p.hasSavegame());
}

TEST(ProfileData, ASavegameThatCannotBeWrittenLeavesTheFlagAndTheOldFile) {
  TestEngine engine;
  ProfileData p;
  // A single byte is no valid savegame; it only marks the old file, to be recognised afterwards.
  writeBytes(p.getSavegameFile(1), {42});
  // Makes the write fail just before the rename that would replace the old file. The flag may be
  // set only once that has succeeded.
  plat::fs::setBeforeRenameHookForTests([](const std::string&) { return EIO; });
  Packet out(16);
  int32_t v = 1;
  out.doInt(v);
  p.saveSavegamePacket(1, out);
  // The hook is not tied to this test's objects and would make later tests fail to write.
  plat::fs::setBeforeRenameHookForTests(nullptr);
  EXPECT_FALSE(p.bSavegame[1]);
  EXPECT_EQ(readBytes(p.getSavegameFile(1)), Bytes{42});
}

TEST(ProfileData, ResetKeepsTheNameAndTheKeptValuesAndUnlockablesNeedALocalGame) {
  TestEngine engine;
  ProfileData p;
  p.setName("A name far longer than fifteen");
  // Fifteen characters are kept, and the rest is cut off.
  EXPECT_STREQ(p.name, "A name far long");
  p.keptLives = 4;
  p.keptWeaponPower = 9;
  p.unlockEarned[1] = true;
  p.unlockEnabled[1] = 1;
  p.medals[12] = 3;
  p.difficulty = 2;
  p.bSavegame[1] = true;
  p.statistics.shotsFired = 5;
  uint32_t id = p.id;

  EXPECT_FALSE(p.isUnlocked(1));  // no game runs
  {
    // A role makes a game exist for as long as the block lasts. Unlockable 1 then counts, 2 was
    // not earned, and changing the game type to LAN is enough to withdraw 1 again.
    TestRole role(true);
    EXPECT_TRUE(p.isUnlocked(1));
    EXPECT_FALSE(p.isUnlocked(2));
    role.gameType = 1;  // LAN
    EXPECT_FALSE(p.isUnlocked(1));
  }

  p.reset();
  // Savegame files are named after the id, so with a new one the reset profile no longer finds its
  // old files.
  EXPECT_NE(p.id, id);
  EXPECT_STREQ(p.name, "A name far long");
  EXPECT_EQ(p.keptLives, 4);
  EXPECT_EQ(p.keptWeaponPower, 9);
  EXPECT_FALSE(p.unlockEarned[1]);
  EXPECT_EQ(p.unlockEnabled[1], 0);
  EXPECT_EQ(p.medals[12], 0);
  EXPECT_EQ(p.difficulty, 0);
  EXPECT_FALSE(p.hasSavegame());
  EXPECT_EQ(p.statistics.shotsFired, 0);
}

}  // namespace
