#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/Places.h"
#include "platform/Sys.h"
#include "support/TestEngine.h"

namespace {

// An environment variable set (or unset) for the test's duration.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name(name) {
    if (const char* old = getenv(name)) previous = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvSetting() {
    if (previous)
      setenv(name, previous->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  const char* name;
  std::optional<std::string> previous;
};

void touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

// A prefix laid out as the install rules lay it out, with or without the archive.
struct Prefix {
  explicit Prefix(bool withArchive) {
    touch(root / "usr/bin/VQ4Yorn");
    std::filesystem::create_directories(root / "usr/share/vq4yorn");
    if (withArchive) touch(root / "usr/share/vq4yorn/VQ4Yorn.dat");
  }
  ~Prefix() { plat::places::settleFor(""); }
  std::string exe() const { return (root / "usr/bin/VQ4Yorn").string(); }

  TempDir dir;
  std::filesystem::path root = dir.path();
};

}  // namespace

// Where each file goes for every way the game can be run: `home` and `xdg` are relative to the
// test's folder ("" leaves XDG_DATA_HOME unset, a value without "/" is a relative one).
TEST(Places, TheInstalledGameReadsItsShareFolderAndWritesItsXdgDataFolder) {
  struct Case {
    const char* what;
    bool archive;
    const char* xdg;
    const char* u3;
    bool installed;
    const char* data;  // relative to the test's folder, or as it stands when it starts with "."
  } cases[] = {
      {"installed, XDG_DATA_HOME unset", true, "", nullptr, true, "home/.local/share/vq4yorn/"},
      {"installed, XDG_DATA_HOME set", true, "/xdg", nullptr, true, "xdg/vq4yorn/"},
      {"installed, a relative XDG_DATA_HOME is ignored", true, "rel", nullptr, true,
       "home/.local/share/vq4yorn/"},
      {"installed, U3_APP_DATA_PATH chooses", true, "/xdg", "/u3", true, "u3/"},
      {"a prefix without the archive is no install", false, "/xdg", nullptr, false, "./"},
      {"the build tree with U3_APP_DATA_PATH", false, "", "/u3", false, "u3/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prefix prefix(c.archive);
    const std::string root = prefix.root.string();
    EnvSetting home("HOME", (root + "/home").c_str());
    const std::string xdg = c.xdg[0] == '/' ? root + c.xdg : c.xdg;
    EnvSetting xdgHome("XDG_DATA_HOME", c.xdg[0] != 0 ? xdg.c_str() : nullptr);
    const std::string u3 = c.u3 != nullptr ? root + c.u3 : "";
    EnvSetting u3Path("U3_APP_DATA_PATH", c.u3 != nullptr ? u3.c_str() : nullptr);

    plat::places::settleFor(prefix.exe());
    EXPECT_EQ(plat::places::installed(), c.installed);
    const std::string data = c.data[0] == '.' ? c.data : root + "/" + c.data;
    EXPECT_EQ(plat::places::dataFolder(), data);
    if (c.installed) {
      EXPECT_EQ(plat::places::sharedFile("VQ4Yorn.dat"), root + "/usr/share/vq4yorn/VQ4Yorn.dat");
      EXPECT_EQ(plat::places::outputFolder(), data);
      EXPECT_EQ(plat::sys::browserUrl("./readme.htm"), "file://" + root + "/usr/share/vq4yorn/readme.htm");
    } else {
      EXPECT_EQ(plat::places::sharedFile("VQ4Yorn.dat"), "VQ4Yorn.dat");
      EXPECT_EQ(plat::places::outputFolder(), "");
    }
  }
}

// The first start makes the folder and its parents, private to the user; U3_APP_DATA_PATH names a
// folder that the player made, which is left as it is.
TEST(Places, TheFirstStartMakesThePrivateDataFolder) {
  Prefix prefix(true);
  const std::string root = prefix.root.string();
  EnvSetting home("HOME", (root + "/home").c_str());
  EnvSetting xdgHome("XDG_DATA_HOME", nullptr);
  EnvSetting u3Path("U3_APP_DATA_PATH", nullptr);
  plat::places::settleFor(prefix.exe());

  int error = 0;
  ASSERT_TRUE(plat::places::makeDataFolder(&error)) << std::strerror(error);
  struct stat st {};
  ASSERT_EQ(stat((root + "/home/.local/share/vq4yorn").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(plat::places::makeDataFolder(&error)) << "a second start finds it made";

  EnvSetting chosen("U3_APP_DATA_PATH", (root + "/u3").c_str());
  EXPECT_TRUE(plat::places::makeDataFolder(&error));
  EXPECT_FALSE(std::filesystem::exists(root + "/u3"));
}

TEST(Places, ADataFolderThatCannotBeMadeIsReported) {
  Prefix prefix(true);
  const std::string root = prefix.root.string();
  touch(root + "/home/.local/share");  // a file where a folder must go
  EnvSetting home("HOME", (root + "/home").c_str());
  EnvSetting xdgHome("XDG_DATA_HOME", nullptr);
  EnvSetting u3Path("U3_APP_DATA_PATH", nullptr);
  plat::places::settleFor(prefix.exe());

  int error = 0;
  EXPECT_FALSE(plat::places::makeDataFolder(&error));
  EXPECT_EQ(error, ENOTDIR);
}
