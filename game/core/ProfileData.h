// One player's identity on this machine: name, random id, career statistics, unlockables, medals,
// difficulty, and the two checkpoint savegames of a local game (type 0 after every wave, type 1
// after a star system) with the lives and weapon power kept with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MD5.h"
#include "game/core/GameStatistics.h"

class ByteRecord;
class Packet;

class ProfileData {
 public:
  static constexpr size_t SIZE = 224;
  static constexpr int UNLOCKABLES = 7;
  static constexpr int MEDALS = 13;
  static constexpr int MAX_NAME_LENGTH = 15;
  // The 32-bit value that every digest of the profile file and of the savegames begins with. It is
  // a constant of the system, the same on every machine: the digests are evidence that a file was
  // changed outside the game, not a protection, since anyone can read the value here.
  static constexpr uint32_t DIGEST_PREFIX = 0x5EC0F11E;

  ProfileData();
  virtual ~ProfileData();

  // A new random id, statistics, unlockables, medals, savegame flags and difficulty cleared; the
  // name and what is kept with the savegames stay.
  void reset();
  bool isUnlocked(int i) const;  // enabled, and the running game is local
  bool hasSavegame() const;
  void clearSavegameFlag();  // the wave savegame's
  std::string getSavegameFile(int type) const;
  std::unique_ptr<Packet> loadSavegamePacket(int type);
  void saveSavegamePacket(int type, Packet& packet);
  void copyFrom(const ProfileData& other);
  static bool digestEquals(const uint8_t* a, const uint8_t* b);

  // The savegame container: the digest of the payload, then the payload. Null for a file that is
  // too short or fails its digest (with the log line that says which).
  static std::unique_ptr<Packet> savegameFromBytes(const std::vector<uint8_t>& file);
  static std::vector<uint8_t> savegameBytes(const uint8_t* payload, size_t size);

  void setName(const std::string& newName);  // at most 15 characters are kept
  // The 224 stored bytes, both ways (the reserved bytes are written as zeros).
  void transfer(ByteRecord& record);
  // Brings every field read from a file into the range the screens offer.
  void clamp();

  char name[16] = {};
  uint32_t id = 0;
  GameStatistics statistics;
  bool unlockEarned[UNLOCKABLES] = {};
  int32_t unlockEnabled[UNLOCKABLES] = {};
  int32_t medals[MEDALS] = {};
  int32_t difficulty = 0;
  bool bSavegame[2] = {};  // type 0 wave, type 1 planet
  int32_t keptLives = 0;
  int32_t keptWeaponPower = 0;
};
