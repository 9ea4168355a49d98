// What the program keeps between runs apart from the profiles: the product token and version, the
// ten local high scores, the options, the network settings, the key bindings and the play time.
// The game-wide object begins with this record; its 908-byte form is the file "VQ4Yorn.hst" and
// the high-score upload. Constructing it sets the defaults and loads the file; destroying it adds
// the run's play time and saves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/GameVersion.h"
#include "engine/core/SavedFile.h"
#include "engine/net/NetAddress.h"
#include "platform/Math.h"

class ByteRecord;

class SavedSettings {
 public:
  static constexpr size_t SIZE = 908;
  // Where the file holds the version that wrote it.
  static constexpr size_t VERSION_OFFSET = 32;
  static constexpr int HIGHSCORE_COUNT = 10;
  static constexpr const char* PRODUCT_TOKEN = "VQ4Yorn";
  static constexpr const char* VERSION_TEXT = GAME_VERSION;

  struct HighScoreEntry {
    static constexpr size_t SIZE = 64;
    char name[16] = {};
    int32_t score = 0;
    int32_t level = 0;  // the running wave number reached; 121 is a won game
    int32_t difficulty = 0;
    uint32_t time = 0;  // seconds of the run-time library's clock
    // 32 lower-case hexadecimal digits, or the 32-bit value 1 in its first four bytes when cheats were used
    uint8_t verification[32] = {};

    void transfer(ByteRecord& record);
  };

  SavedSettings();
  // A record of another machine (an uploaded one): the defaults under the bytes, read as the game
  // reads its own file; it never touches this machine's file.
  SavedSettings(const uint8_t* data, size_t size);
  ~SavedSettings();
  SavedSettings(const SavedSettings&) = delete;
  SavedSettings& operator=(const SavedSettings&) = delete;

  void initSavedSettings();
  // A missing file keeps the defaults; one of another kind (damageOf) keeps them too, and one of
  // another size fills what it holds of the record; either is copied aside before the save can
  // replace it.
  void loadSavedSettings();
  void saveSavedSettings();
  void addPlayTimeAndSave();
  void resetHighScores();

  // The record's 908 bytes, as the file holds them.
  std::array<uint8_t, SIZE> toBytes() const;
  // Takes up to 908 bytes over the record as it stands, then brings every field into its range and
  // stamps the product token and the version again, so that an edited file cannot change what the
  // game sends.
  void loadFromBytes(const uint8_t* data, size_t size);
  static std::string fileName();
  // What makes the `read` bytes of a file (its first 908 at most) none of this game's settings: too
  // few to hold the product and the version, another product, a version text that names none, or
  // a later version than this one, whose layout this one cannot know. Empty when they are; older
  // versions' files are.
  static std::string damageOf(const uint8_t* data, uint32_t read);

  // The layout, both ways.
  void transfer(ByteRecord& record);

  char productToken[8] = {};
  uint8_t reserved8[24] = {};
  char versionText[16] = {};
  uint8_t reserved48[36] = {};
  char countryCode[2] = {};  // two characters, no terminator
  uint8_t reserved86[2] = {};
  HighScoreEntry highScores[HIGHSCORE_COUNT];
  int32_t detailLevel = 0;
  int32_t videoMode = 0;
  int32_t maxFrameRate = 0;
  bool bFullScreen = false;
  bool bBilinearFilter = false;
  bool bVSync = false;
  bool bShowFPS = false;
  int32_t audioQuality = 0;
  int32_t soundVolume = 0;
  int32_t musicVolume = 0;
  bool bInGameMusic = false;
  uint8_t padding757[3] = {};
  int32_t sensitivity = 0;
  bool bAllowCheats = false;
  bool bInGameHelp = false;
  bool bSwapMouseButtons = false;
  char gameKeyword[32] = {};
  bool bNetworkConfigured = false;
  NetAddress masterServerAddress;
  int32_t connectionType = 0;
  int32_t maxPlayers = 0;
  int32_t searchRange = 0;
  uint8_t reserved828[4] = {};
  int32_t countryIndex = 0;
  plat::math::Vec3 location;
  int32_t keyLeft = 0;
  int32_t keyRight = 0;
  int32_t keyUp = 0;
  int32_t keyDown = 0;
  int32_t keyFire = 0;
  int32_t keyMissile = 0;
  int32_t keyChat = 0;
  int64_t lastStartTime = 0;
  int32_t totalPlayTime = 0;
  bool bProfileMissing = false;
  uint8_t reserved889[19] = {};

  // The maximum players that each connection type allows (the network configuration screen's table).
  static int maxPlayersFor(int connectionType);

  // The record of the running program (the game-wide object begins with it), for the game's code
  // below the application; null while there is none.
  static SavedSettings* running;

 private:
  void setDefaults();
  void clampLoaded();
  // The entry carries the verification of its values under this record's token and version.
  bool isVerified(const HighScoreEntry& entry) const;

  SavedFile file;
  bool ownFile = true;
};
