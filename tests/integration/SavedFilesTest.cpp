#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/GameVersion.h"
#include "engine/core/MD5.h"
#include "game/core/ProfileData.h"
#include "support/GameFolder.h"
#include "support/Poll.h"
#include "support/Process.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Sandbox {
  Sandbox() {
    char tmpl[] = "/tmp/vq4files.XXXXXX";
    dir = mkdtemp(tmpl);
    data = dir + "/appdata";
    std::filesystem::create_directory(data);
  }
  ~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir, data;
};

Bytes readBytes(const std::string& path) {
  std::string s = readTextFile(path);
  return Bytes(s.begin(), s.end());
}

void writeBytes(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

int32_t int32At(const Bytes& b, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[offset + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

// The digest field of the profile file is the digest of the prefix value and the file with that
// field zero.
MD5::Digest profileDigest(Bytes b) {
  std::memset(b.data() + 4, 0, 16);
  return MD5::digest(ProfileData::DIGEST_PREFIX, b.data(), static_cast<uint32_t>(b.size()));
}

bool sealedRight(const Bytes& b) {
  MD5::Digest d = profileDigest(b);
  return std::memcmp(b.data() + 4, d.data(), 16) == 0;
}

// One run of the game in the sandbox, until it has started and been asked to close; what it said
// on standard error. The request is the system's termination signal, which reaches this copy alone
// (a "-U3stop" goes to whichever copy holds the title, and other tests run copies too). The game
// runs as the program given, or through it (a program that drops root).
std::string runOnce(const Sandbox& box, const std::string& exe, const std::string& program = "",
                    const std::vector<std::string>& args = {}) {
  std::vector<std::string> env = {"PLAT_VIDEO=null", "PLAT_MSGBOX=log", "SDL_AUDIODRIVER=dummy",
                                  "U3_APP_DATA_PATH=" + box.data};
  std::filesystem::remove(box.dir + "/VQ4Yorn.log");
  Process game(program.empty() ? exe : program, args, box.dir, env);
  if (!waitForFile(box.dir + "/VQ4Yorn.log", "Entering game loop.", kPatienceSeconds)) {
    ADD_FAILURE() << game.wait(0.1).err;
    return {};
  }
  EXPECT_EQ(kill(game.pid(), SIGTERM), 0);
  ProcessResult r = game.wait(kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readTextFile(box.dir + "/VQ4Yorn.log").find("Kiv::~Kiv(): Done. Clean exit."), std::string::npos);
  return r.err;
}

// Root passes every permission check: where the tests run as root, the game runs as nobody, who
// meets the files as a player does. The sandbox's own folder is opened to that user, with the game
// and a copy of the archive in it: the build's folder may lie where nobody cannot reach (a private
// home folder, a temporary one). The configuration is left to that user to make.
std::string runAsPlayer(const Sandbox& box, const std::string& exe) {
  using std::filesystem::perms;
  std::filesystem::permissions(box.dir, perms::all);  // the log and the configuration go here
  std::filesystem::permissions(exe, perms::owner_all | perms::group_exec | perms::others_exec |
                                        perms::group_read | perms::others_read);
  copyDataArchive(box.dir);
  std::filesystem::remove(box.dir + "/VQ4Yorn.cfg");
  return geteuid() == 0 ? runOnce(box, exe, "/usr/bin/setpriv",
                                  {"--reuid=65534", "--regid=65534", "--clear-groups", exe})
                        : runOnce(box, exe);
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(SavedFiles, AFirstRunWritesTheDefaultsAndTheNextRunReadsThemBack) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornSavedFiles");
  runOnce(box, exe);

  Bytes settings = readBytes(box.data + "/VQ4Yorn.hst");
  Bytes profiles = readBytes(box.data + "/VQ4Yorn.pro");
  ASSERT_EQ(settings.size(), 908u);
  ASSERT_EQ(profiles.size(), 2264u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(settings.data())), "VQ4Yorn");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(settings.data() + 32)), GAME_VERSION);
  EXPECT_EQ(int32At(settings, 88 + 16), 100000);  // the best default high score
  EXPECT_EQ(int32At(settings, 752), 15);          // music volume
  EXPECT_EQ(int32At(settings, 864), 57);          // fire on the space bar
  EXPECT_EQ(settings[888], 1);                    // no profile yet
  EXPECT_TRUE(sealedRight(profiles));
  EXPECT_EQ(int32At(profiles, 0), -1);
  EXPECT_EQ(int32At(profiles, 20), 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(profiles[24 + 224 * i + 8], 0) << i;

  // What a player changes in one run is there in the next.
  settings[752] = 7;
  std::memcpy(profiles.data() + 24 + 8, "Pilot", 6);
  MD5::Digest d = profileDigest(profiles);
  std::memcpy(profiles.data() + 4, d.data(), 16);
  writeBytes(box.data + "/VQ4Yorn.hst", settings);
  writeBytes(box.data + "/VQ4Yorn.pro", profiles);
  runOnce(box, exe);

  Bytes settingsAgain = readBytes(box.data + "/VQ4Yorn.hst");
  Bytes profilesAgain = readBytes(box.data + "/VQ4Yorn.pro");
  ASSERT_EQ(settingsAgain.size(), 908u);
  ASSERT_EQ(profilesAgain.size(), 2264u);
  EXPECT_EQ(int32At(settingsAgain, 752), 7);
  EXPECT_GE(int32At(settingsAgain, 884), int32At(settings, 884));  // play time only grows
  EXPECT_TRUE(sealedRight(profilesAgain));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(profilesAgain.data() + 24 + 8)), "Pilot");
  EXPECT_FALSE(std::filesystem::exists(box.dir + "/VQ4Yorn.hst"));  // the data folder, not the working one
}

// A settings or profile file that does not load whole (cut short, random bytes, another version)
// starts the game with the defaults (but for what a short settings file holds of its record), stays
// beside the new one as "<name>.bad" (the copy of the last damage replaced) and is named once in the
// log, with what was wrong; the close writes whole files.
TEST(SavedFiles, DamagedSettingsAndProfilesAreKeptAsideAndTheGameStartsFromTheDefaults) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornDamaged");
  runOnce(box, exe);
  const Bytes settings = readBytes(box.data + "/VQ4Yorn.hst"),
              profiles = readBytes(box.data + "/VQ4Yorn.pro");
  ASSERT_EQ(settings.size(), 908u);
  ASSERT_EQ(profiles.size(), 2264u);
  Bytes laterSettings = settings, laterProfiles = profiles, random(2264);
  std::memcpy(laterSettings.data() + 32, "9.99", 5);
  laterProfiles[24 + 8] = 'Q';  // a name under a digest that no longer matches
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  const struct {
    const char* what;
    Bytes hst, pro;
    std::string hstProblem, proProblem;
    std::string hstTaken = "the defaults";
  } cases[] = {
      {"cut short", Bytes(settings.begin(), settings.begin() + 100),
       Bytes(profiles.begin(), profiles.begin() + 100), "it holds 100 bytes, not 908",
       "it holds 100 bytes, not 2264", "its first 100 bytes and the defaults for the rest"},
      {"random bytes", Bytes(random.begin(), random.begin() + 908), random,
       "it is no settings file of this game", "its digest does not match what it holds"},
      {"another version", laterSettings, laterProfiles,
       std::string("it was written by version 9.99, later than this one, ") + GAME_VERSION,
       "its digest does not match what it holds"},
  };
  const std::string hst = box.data + "/VQ4Yorn.hst", pro = box.data + "/VQ4Yorn.pro";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(hst, c.hst);
    writeBytes(pro, c.pro);
    EXPECT_EQ(runOnce(box, exe), "");
    const std::string log = readTextFile(box.dir + "/VQ4Yorn.log");
    for (const auto& [function, path, problem, taken] :
         {std::tuple{"SavedSettings::loadSavedSettings", hst, c.hstProblem, c.hstTaken},
          std::tuple{"ProfileManager::load", pro, c.proProblem, std::string("the defaults")}}) {
      const std::string line = std::string(function) + "(): " + path + " does not load whole (" + problem +
                               "): this run uses " + taken + ", and the file is kept as " + path + ".bad.\r\n";
      EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    EXPECT_EQ(timesIn(log, "does not load whole"), 2) << log;
    EXPECT_EQ(readBytes(hst + ".bad"), c.hst);
    EXPECT_EQ(readBytes(pro + ".bad"), c.pro);
    const Bytes written = readBytes(hst), writtenProfiles = readBytes(pro);
    ASSERT_EQ(written.size(), 908u);
    EXPECT_EQ(int32At(written, 752), 15) << "the music volume's default";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data() + 32)), GAME_VERSION);
    ASSERT_EQ(writtenProfiles.size(), 2264u);
    EXPECT_TRUE(sealedRight(writtenProfiles));
    EXPECT_EQ(writtenProfiles[24 + 8], 0) << "no profile taken";
  }
}

// Where the files cannot be written, the old ones stay and standard error says so once each: the
// log has closed by then. The start has said that nothing of the run is saved. The game runs as an ordinary
// user, for whom the folder is read-only.
TEST(SavedFiles, AReadOnlyDataFolderKeepsItsFilesAndTheCloseSaysSo) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4Ro");
  runOnce(box, exe);
  Bytes settings = readBytes(box.data + "/VQ4Yorn.hst");
  Bytes profiles = readBytes(box.data + "/VQ4Yorn.pro");
  ASSERT_EQ(settings.size(), 908u);
  settings[752] = 3;  // what the next run must read and keep
  writeBytes(box.data + "/VQ4Yorn.hst", settings);
  using std::filesystem::perms;
  std::filesystem::permissions(box.data, perms::owner_read | perms::owner_exec | perms::group_read |
                                             perms::group_exec | perms::others_read | perms::others_exec);
  std::string err = runAsPlayer(box, exe);
  const std::string hst = box.data + "/VQ4Yorn.hst", pro = box.data + "/VQ4Yorn.pro";
  // The start says it once (and the game's box over the main menu), the close for each file.
  EXPECT_EQ(err, "CkivDX8frameworkApp::InitInstance(): The data folder " + box.data +
                     "/ cannot be written (Permission denied): nothing of this run is saved.\n"
                     "ProfileManager::save(): Could not save " +
                     pro +
                     " (Permission denied); the old file is kept.\n"
                     "SavedSettings::saveSavedSettings(): Could not save " +
                     hst + " (Permission denied); the old file is kept.\n");
  EXPECT_EQ(readBytes(hst), settings);
  EXPECT_EQ(readBytes(pro), profiles);
  std::filesystem::permissions(box.data, perms::owner_all);
}

// In a folder where the player may make files, a settings or profile file that the player cannot
// read (by its mode, or another user's) or cannot write is still not replaced through a rename:
// the high scores and profiles in it stay, and standard error says so once each at the close.
TEST(SavedFiles, FilesThePlayerCannotReadOrWriteAreLeftAsTheyAre) {
  struct Case {
    std::filesystem::perms mode;
    bool readable;
  };
  using std::filesystem::perms;
  std::vector<Case> cases = {{perms::none, false},
                             {perms::owner_read | perms::group_read | perms::others_read, true}};
  // Another user's file: the tests' own, as nobody meets it.
  if (geteuid() == 0) cases.push_back({perms::owner_read | perms::owner_write, false});
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4Kept");
  runOnce(box, exe);
  const std::string hst = box.data + "/VQ4Yorn.hst", pro = box.data + "/VQ4Yorn.pro";
  Bytes settings = readBytes(hst);
  Bytes profiles = readBytes(pro);
  ASSERT_EQ(settings.size(), 908u);
  ASSERT_EQ(profiles.size(), 2264u);
  settings[752] = 3;  // not what a fresh start would write
  std::memcpy(profiles.data() + 24 + 8, "Pilot", 6);
  MD5::Digest d = profileDigest(profiles);
  std::memcpy(profiles.data() + 4, d.data(), 16);
  std::filesystem::permissions(box.data, perms::all);
  for (const Case& c : cases) {
    const int mode = static_cast<int>(c.mode);
    for (const std::string& path : {hst, pro}) {
      std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
      writeBytes(path, path == hst ? settings : profiles);
      std::filesystem::permissions(path, c.mode);
    }
    ino_t settingsInode = statOf(hst).st_ino, profilesInode = statOf(pro).st_ino;
    std::string err = runAsPlayer(box, exe);
    auto line = [&](const std::string& function, const std::string& path) {
      return function + "(): " +
             (c.readable
                  ? "Could not save " + path + " (Permission denied); the old file is kept.\n"
                  : "Could not read " + path +
                        " (Permission denied) at the start; it is left as it is and this run's changes "
                        "are not saved.\n");
    };
    EXPECT_EQ(err, line("ProfileManager::save", pro) + line("SavedSettings::saveSavedSettings", hst)) << mode;
    for (const std::string& path : {hst, pro}) {
      struct stat st = statOf(path);
      EXPECT_EQ(st.st_ino, path == hst ? settingsInode : profilesInode) << mode << path;
      EXPECT_EQ(st.st_uid, geteuid()) << mode << path;
      EXPECT_EQ(static_cast<int>(st.st_mode & 0777), mode) << path;
      std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
    }
    EXPECT_EQ(readBytes(hst), settings) << mode;
    EXPECT_EQ(readBytes(pro), profiles) << mode;
  }
  std::filesystem::permissions(box.data, perms::owner_all);
}

// Settings and profiles kept elsewhere behind links stay there: the close writes through the links.
TEST(SavedFiles, SettingsAndProfilesBehindLinksAreWrittenThroughThem) {
  Sandbox box;
  std::string exe = copyExecutable(box.dir, "VQ4YornLinked");
  runOnce(box, exe);
  const std::string kept = box.dir + "/kept";
  std::filesystem::create_directory(kept);
  Bytes settings = readBytes(box.data + "/VQ4Yorn.hst");
  ASSERT_EQ(settings.size(), 908u);
  settings[752] = 5;
  writeBytes(kept + "/settings", settings);
  std::filesystem::rename(box.data + "/VQ4Yorn.pro", kept + "/profiles");
  std::filesystem::remove(box.data + "/VQ4Yorn.hst");
  std::filesystem::create_symlink("../kept/settings", box.data + "/VQ4Yorn.hst");  // relative
  std::filesystem::create_symlink(kept + "/profiles", box.data + "/VQ4Yorn.pro");
  runOnce(box, exe);

  EXPECT_TRUE(std::filesystem::is_symlink(box.data + "/VQ4Yorn.hst"));
  EXPECT_TRUE(std::filesystem::is_symlink(box.data + "/VQ4Yorn.pro"));
  Bytes settingsAgain = readBytes(kept + "/settings");
  ASSERT_EQ(settingsAgain.size(), 908u);
  EXPECT_EQ(int32At(settingsAgain, 752), 5);  // read through the link, and written back
  EXPECT_GE(int32At(settingsAgain, 884), int32At(settings, 884));
  Bytes profiles = readBytes(kept + "/profiles");
  ASSERT_EQ(profiles.size(), 2264u);
  EXPECT_TRUE(sealedRight(profiles));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(kept)) ++entries;
  EXPECT_EQ(entries, 2u);  // no temporary file stays beside the targets
}

}  // namespace
