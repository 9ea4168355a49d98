/*
 * Moves one player's record to and from its stored bytes and frames the checkpoint savegames with
 * a digest. One routine, transfer, both reads and writes the record, and clamp must follow a read
 * to bound the numbers. Savegames are files of their own: saving puts the digest before the
 * payload and raises the type's flag, and loading wants that flag, the file and a matching digest
 * before it hands out a packet. Their names contain the random id drawn by reset, so a reset
 * profile no longer finds its earlier savegames.
 */
#include "game/core/ProfileData.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ByteRecord.h"
#include "engine/core/DataPath.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/SaveFile.h"
#include "engine/core/SavedFile.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "platform/Fs.h"
#include "platform/Sys.h"

namespace {

constexpr size_t kDigestSize = 16;

// The size is narrowed to 32 bits here, so a caller holding a size from a file has to bound it
// first, as savegameFromBytes does.
MD5::Digest digestOf(const uint8_t* data, size_t size) {
  return MD5::digest(ProfileData::DIGEST_PREFIX, data, static_cast<uint32_t>(size));
}

}  // namespace

ProfileData::ProfileData() {
  reset();
}

ProfileData::~ProfileData() = default;

void ProfileData::reset() {
  id = 0;
  // Each call contributes only its lowest bit, so the id does not depend on how many bits one call
  // returns. Draws of 1, 0, 1 build 1, 2, 5.
  for (int bit = 0; bit < 32; ++bit) id = id * 2 + static_cast<uint32_t>(plat::sys::crtRand() % 2);
  statistics.clear();
  for (int i = 0; i < UNLOCKABLES; ++i) {
    unlockEarned[i] = false;
    unlockEnabled[i] = 0;
  }
  for (int32_t& m : medals) m = 0;
  bSavegame[0] = bSavegame[1] = false;
  difficulty = 0;
}

// What was earned plays no part here: only the enabled switch and the running session decide.
// Without a session the answer is false.
bool ProfileData::isUnlocked(int i) const {
  KIV_ASSERT(i >= 0 && i < UNLOCKABLES);
  return unlockEnabled[i] != 0 && currentNetRole != nullptr &&
         currentNetRole->gameType == NetRole::GAME_LOCAL;
}

bool ProfileData::hasSavegame() const {
  return bSavegame[0] || bSavegame[1];
}

// The file stays on disk, but loadSavegamePacket(0) returns null until the next save of type 0.
// hasSavegame can remain true through the other flag.
void ProfileData::clearSavegameFlag() {
  bSavegame[0] = false;
}

// The id is padded to eight hexadecimal digits: 0x1a2b with type 0 ends the name in ".W00001a2b".
std::string ProfileData::getSavegameFile(int type) const {
  std::string profiles = getDataPath() + "VQ4Yorn.pro";
  if (type == 0) return Kiv::format("%s.W%08x", profiles.c_str(), id);
  if (type == 1) return Kiv::format("%s.P%08x", profiles.c_str(), id);
  KIV_ERROR("Should not be here.");
}

std::unique_ptr<Packet> ProfileData::loadSavegamePacket(int type) {
  // Building the name first also checks the type: anything but 0 or 1 reaches the error there
  // before it can index bSavegame.
  std::string file = getSavegameFile(type);
  if (!bSavegame[type] || !plat::fs::exists(file)) return nullptr;
  KIV_LOG("Found saved game. Loading...");
  std::vector<uint8_t> bytes;
  if (!plat::fs::readWholeFile(file, &bytes)) bytes.clear();  // unreadable reads as too short
  std::unique_ptr<Packet> packet = savegameFromBytes(bytes);
  // The next checkpoint writes over a discarded one: a copy stays.
  if (packet == nullptr) {
    int error = 0;
    if (SavedFile::copyAside(file, &error))
      KIV_LOG("The saved game is kept as %s.", SavedFile::damagedCopyName(file).c_str());
    else
      KIV_LOG("The saved game cannot be kept as %s (%s).", SavedFile::damagedCopyName(file).c_str(),
              std::strerror(error));
  }
  return packet;
}

std::unique_ptr<Packet> ProfileData::savegameFromBytes(const std::vector<uint8_t>& file) {
  const char* fn = "ProfileData::loadSavegamePacket";
  if (file.size() < kDigestSize) {
    Logger::logFrom(fn, "Invalid saved game. Discarding.");
    return nullptr;
  }
  const uint8_t* payload = file.data() + kDigestSize;
  size_t size = file.size() - kDigestSize;
  // The size test has to come first, because digestOf narrows the size to 32 bits and the packet
  // takes an int. A file of exactly 16 bytes is an empty payload and passes if its digest fits.
  if (size > static_cast<size_t>(INT32_MAX) || !digestEquals(digestOf(payload, size).data(), file.data())) {
    Logger::logFrom(fn, "Corrupted saved game. Discarding.");
    return nullptr;
  }
  Logger::logFrom(fn, "Done.");
  return Packet::forReading(payload, static_cast<int>(size));
}

// A payload of 100 bytes gives a file of 116. The payload may be null only when the size is 0, as
// the copy is then skipped.
std::vector<uint8_t> ProfileData::savegameBytes(const uint8_t* payload, size_t size) {
  MD5::Digest digest = digestOf(payload, size);
  std::vector<uint8_t> file(kDigestSize + size);
  std::memcpy(file.data(), digest.data(), kDigestSize);
  if (size > 0) std::memcpy(file.data() + kDigestSize, payload, size);
  return file;
}

void ProfileData::saveSavegamePacket(int type, Packet& packet) {
  std::string file = getSavegameFile(type);
  int length = packet.getLength();
  std::vector<uint8_t> bytes = savegameBytes(packet.getBuffer(), static_cast<size_t>(length));
  // A failed write leaves the flag as it was. The flag itself reaches the disk only with the
  // profile record, so the profiles must be saved too before a later run can find this savegame.
  if (saveFile(KIV_FUNCTION, file, bytes.data(), bytes.size())) bSavegame[type] = true;
}

// The id is copied as well, so the savegame files named after it follow the profile to its new
// slot without being renamed.
void ProfileData::copyFrom(const ProfileData& other) {
  std::memcpy(name, other.name, sizeof name);
  id = other.id;
  statistics = other.statistics;
  std::memcpy(unlockEarned, other.unlockEarned, sizeof unlockEarned);
  std::memcpy(unlockEnabled, other.unlockEnabled, sizeof unlockEnabled);
  std::memcpy(medals, other.medals, sizeof medals);
  difficulty = other.difficulty;
  bSavegame[0] = other.bSavegame[0];
  bSavegame[1] = other.bSavegame[1];
  keptLives = other.keptLives;
  keptWeaponPower = other.keptWeaponPower;
}

bool ProfileData::digestEquals(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, kDigestSize) == 0;
}

void ProfileData::setName(const std::string& newName) {
  // Clearing all 16 bytes keeps the last one zero, so the name is always terminated: of 20
  // characters the first 15 stay.
  std::memset(name, 0, sizeof name);
  std::memcpy(name, newName.data(), newName.size() < MAX_NAME_LENGTH ? newName.size() : MAX_NAME_LENGTH);
}

// The offsets are the file format and must not move: seven earned flags fill 120 to 126, the
// enabled switches run from 128, and thirteen medals from 156 end at 208. On reading, the reserved
// bytes land in the local array and are dropped.
void ProfileData::transfer(ByteRecord& r) {
  uint8_t zeros[8] = {};
  r.bytes(0, zeros, 8);
  r.text(8, name, sizeof name);
  r.u32(24, id);
  r.bytes(28, zeros, 4);
  ByteRecord stats = r.sub(32, GameStatistics::STORED_SIZE);
  statistics.transfer(stats);
  for (int i = 0; i < UNLOCKABLES; ++i) r.boolean(120 + i, unlockEarned[i]);
  r.bytes(127, zeros, 1);
  for (int i = 0; i < UNLOCKABLES; ++i) r.i32(128 + 4 * i, unlockEnabled[i]);
  for (int i = 0; i < MEDALS; ++i) r.i32(156 + 4 * i, medals[i]);
  r.i32(208, difficulty);
  r.boolean(212, bSavegame[0]);
  r.boolean(213, bSavegame[1]);
  r.bytes(214, zeros, 2);
  r.i32(216, keptLives);
  r.i32(220, keptWeaponPower);
}

// An enabled switch of 5 becomes 1 and a difficulty of -3 becomes 0. Medals and the kept values
// have no upper limit here.
void ProfileData::clamp() {
  statistics.clamp();
  for (int32_t& on : unlockEnabled) on = std::clamp(on, 0, 1);
  for (int32_t& m : medals)
    if (m < 0) m = 0;
  difficulty = std::clamp(difficulty, 0, 2);
  if (keptLives < 0) keptLives = 0;
  if (keptWeaponPower < 0) keptWeaponPower = 0;
}
