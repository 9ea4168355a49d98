#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Fs.h"
#include "support/TestEngine.h"

namespace {

void touch(const std::string& path, const std::string& text = "x") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Fs, LooseNamesResolveWithoutCaseAndWithBackslashes) {
  TempDir dir;
  const std::string root = dir.path() + "/";
  touch(root + "Gfx/Coin.TGA", "coin");
  touch(root + "both/a.txt", "lower");
  touch(root + "both/A.txt", "upper");

  EXPECT_EQ(plat::fs::resolveCase(root + "gfx\\coin.tga"), root + "Gfx/Coin.TGA");
  EXPECT_EQ(plat::fs::resolveCase(root + "GFX/COIN.tga"), root + "Gfx/Coin.TGA");
  EXPECT_EQ(plat::fs::resolveCase(root + "both/A.txt"), root + "both/A.txt");  // the exact spelling wins
  EXPECT_EQ(plat::fs::resolveCase(root + "BOTH/a.TXT"), root + "both/A.txt");  // else the first in byte order
  EXPECT_EQ(plat::fs::resolveCase(root + "gfx\\missing.tga"), root + "gfx/missing.tga");

  EXPECT_TRUE(plat::fs::existsLikeWindows(root + "gfx\\COIN.tga"));
  EXPECT_TRUE(plat::fs::existsLikeWindows(root + "GFX"));  // folders count
  EXPECT_FALSE(plat::fs::existsLikeWindows(root + "gfx/coin.tg"));
  EXPECT_FALSE(plat::fs::existsLikeWindows(""));

  auto file = plat::fs::File::openRead(root + "gfx\\coin.TGA");
  char buf[8] = {};
  EXPECT_EQ(file->read(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "coin");
  try {
    plat::fs::File::openRead(root + "gfx\\nothing.tga");
    FAIL() << "no exception";
  } catch (const plat::fs::FileException& e) {
    EXPECT_EQ(e.cause, plat::fs::FileException::NotFound);
    EXPECT_EQ(std::string(e.what()), root + "gfx\\nothing.tga was not found.");
  }
}

}  // namespace
