// The ten profile slots of this machine and the current one, stored together in "VQ4Yorn.pro"
// under one digest, and the local high-score table's rank rule and entries. Constructing it loads
// the profiles; destroying it saves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/SavedFile.h"
#include "game/core/ProfileData.h"
#include "game/core/SavedSettings.h"

class ProfileManager {
 public:
  static constexpr size_t SIZE = 2264;
  static constexpr int SLOTS = 10;
  // The fixed number that every high-score verification text begins with. A constant of the
  // system, shared with the high-score server that checks the uploaded entries: evidence of an
  // edited table, not a protection.
  static constexpr int32_t HIGHSCORE_KEY = 583913207;

  // The high scores live in the settings record.
  explicit ProfileManager(SavedSettings& settings);
  ~ProfileManager();
  ProfileManager(const ProfileManager&) = delete;
  ProfileManager& operator=(const ProfileManager&) = delete;

  // A file of another size than 2264 bytes, or one that fails its digest, leaves ten empty profiles
  // and is copied aside before the save can replace it.
  void load();
  void save();
  // The file's bytes over the manager: a digest that does not match empties every slot (false); a
  // good one is followed by every field brought into its range.
  bool loadFromBytes(const uint8_t* data, size_t size);
  std::vector<uint8_t> toBytes();  // with the digest of what it holds
  static std::string fileName();

  bool isUsed(int i) const;
  int getCount() const;
  std::string getName(int i) const;
  void add(const std::string& name);
  void remove(int i);
  void resetProfile(int i);
  void setCurrent(int i);
  void onCurrentProfileChanged();
  ProfileData& getCurrent() { return profiles[currentProfile]; }

  int getHighScoreRank(int32_t score) const;
  void addHighScore(int32_t score, int32_t level, int32_t difficulty, bool noCheats);
  // The 32 hexadecimal digits that an entry of a game without cheats carries, from the record's
  // product token and version and the entry's fields.
  static std::string verificationOf(const SavedSettings& settings,
                                    const SavedSettings::HighScoreEntry& entry);

  // The profiles of the running program (the game-wide object's), for the game's code below the
  // application; null while there are none.
  static ProfileManager* running;

  int32_t newestHighScore = -1;
  uint8_t digest[16] = {};
  int32_t currentProfile = 0;
  ProfileData profiles[SLOTS];

 private:
  void transfer(ByteRecord& record);
  void emptyAll();

  SavedSettings& settings;
  SavedFile file;
};
