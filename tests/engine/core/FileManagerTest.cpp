/*
 * Checks how FileManager finds and reads files, loose on disk or packed in an archive. A test
 * builds an archive with buildWad or packFolder, sometimes overwrites bytes of it, writes it to
 * the working directory and passes its name to useWad. Reads then mostly go through MemoryFile, so
 * name lookup, directory entry and data are tested together. Fatal errors are turned into text by
 * fatalMessage, which lets one test provoke several of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MemoryFile.h"
#include "platform/Fs.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"
#include "tools/wad/WadWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Parent folders are made first because ofstream does not create them. The temporary stream closes
// at the end of its statement, so the file is complete for the next reader, and an existing file
// is replaced.
void writeFile(const std::string& name, const Bytes& data) {
  std::filesystem::path p(name);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

// Overwrites four bytes in place, lowest first: 0x7FFFFFFF becomes FF FF FF 7F. The vector must
// already reach at + 4.
void putLE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where entry i's offset and size stand in an archive.
size_t offsetField(int i) {
  // Four bytes of count come first, then 88 bytes an entry, the first 80 of them the name. Entry 1
  // thus has its offset at 4 + 88 + 80 = 172 and its size at 176.
  return 4 + 88 * i + 80;
}
size_t sizeField(int i) {
  return offsetField(i) + 4;
}

// The engine is a member, so each test gets a new one, and with it a file manager that no earlier
// test has switched to an archive.
class FileManagerTest : public testing::Test {
 protected:
  FileManager& fm() { return *kiv->pFileManager; }
  std::string contents(const std::string& name) {
    MemoryFile f(name);
    // The length is taken from the file's size and not from a terminator, so zero bytes in the
    // data are kept.
    return std::string(reinterpret_cast<const char*>(f.pData.get()), f.size);
  }
  std::string fatal(const std::function<void()>& f) { return fatalMessage(f); }

  TestEngine engine;
};

TEST_F(FileManagerTest, ArchiveWithPlainAndMaskedNames) {
  writeFile("VQ4Yorn.dat", buildWad({{"gfx/coin.tga", bytesOf("coin data"), true},
                                     {"sfx/(coin).ogg", bytesOf("ogg"), false},
                                     {"empty.bin", {}, true}}));
  Bytes raw;
  ASSERT_TRUE(plat::fs::readWholeFile("VQ4Yorn.dat", &raw));
  EXPECT_TRUE(raw[4] & 0x80);   // the masked name is marked by bit 7
  EXPECT_EQ(raw[4 + 88], 's');  // the plain one is stored as it is

  fm().useWad("VQ4Yorn.dat");
  EXPECT_TRUE(fm().bUsingWad);
  EXPECT_EQ(fm().wadFilename, "VQ4Yorn.dat");
  ASSERT_EQ(fm().getDirectory().size(), 3u);
  EXPECT_EQ(fm().getDirectory()[0].name, "gfx/coin.tga");
  EXPECT_EQ(fm().getDirectory()[1].name, "sfx/(coin).ogg");
  EXPECT_EQ(contents("gfx/coin.tga"), "coin data");
  EXPECT_EQ(contents("sfx/(coin).ogg"), "ogg");
  EXPECT_EQ(contents("empty.bin"), "");
  // Starts at a wrong value, so the 3 below can only have been written by open().
  uint32_t size = 99;
  auto file = fm().open("sfx/(coin).ogg", &size);
  EXPECT_EQ(size, 3u);
  EXPECT_TRUE(fm().fileExists("gfx/coin.tga"));
  EXPECT_FALSE(fm().fileExists("gfx/coin.tg"));
}

TEST_F(FileManagerTest, ArchiveNamesMatchExactlyWhileLooseFilesDoNot) {
  // The loose file and the packed one share a name but differ in content, so the text read back
  // tells which source was used.
  writeFile("gfx/coin.tga", bytesOf("loose"));
  EXPECT_TRUE(fm().fileExists("GFX\\Coin.TGA"));  // no archive: disk, as the old platform found names
  EXPECT_EQ(contents("GFX\\Coin.TGA"), "loose");

  writeFile("VQ4Yorn.dat", buildWad({{"gfx/coin.tga", bytesOf("packed"), true}}));
  fm().useWad("VQ4Yorn.dat");
  EXPECT_TRUE(fm().fileExistsDisk("GFX\\Coin.TGA"));
  for (const char* other : {"GFX/coin.tga", "gfx\\coin.tga"}) {
    EXPECT_FALSE(fm().fileExists(other));
    std::string message = fatal([&] { fm().open(other); });
    EXPECT_NE(message.find(std::string("Error: File '") + other +
                           "' does not exist.\n Function: FileManager::verifyFileWad()"),
              std::string::npos)
        << message;
  }
  EXPECT_EQ(contents("gfx/coin.tga"), "packed");  // never the loose file beside it

  // Forces reads to disk while the archive stays in use; clearing it brings the archive back.
  fm().bForceDisk = true;
  EXPECT_EQ(contents("gfx/coin.tga"), "loose");
  fm().bForceDisk = false;

  fm().useWad("");
  EXPECT_FALSE(fm().bUsingWad);
  EXPECT_EQ(fm().getDirectory().size(), 1u);  // switching off keeps the directory
  EXPECT_EQ(contents("gfx/coin.tga"), "loose");
}

TEST_F(FileManagerTest, FirstOfTwoEqualNamesWinsAndMembersMayShareData) {
  // Offset and size lie side by side, so the 8-byte copy below redirects "b" completely, length
  // included: it then reads the five bytes of "first" and not its own single one.
  Bytes wad =
      buildWad({{"a", bytesOf("first"), true}, {"a", bytesOf("second"), false}, {"b", bytesOf("x"), true}});
  // "b" points at the data of the first "a".
  std::memcpy(&wad[offsetField(2)], &wad[offsetField(0)], 8);
  writeFile("VQ4Yorn.dat", wad);
  fm().useWad("VQ4Yorn.dat");
  EXPECT_EQ(contents("a"), "first");
  EXPECT_EQ(contents("b"), "first");
}

TEST_F(FileManagerTest, EmptyDirectories) {
  // The count is signed: -5 is stored as 0xFFFFFFFB and must mean no entries, not billions. The
  // archive still counts as in use, so opening a name fails.
  for (int32_t count : {0, -5}) {
    Bytes wad(4);
    putLE32(wad, 0, static_cast<uint32_t>(count));
    writeFile("VQ4Yorn.dat", wad);
    fm().useWad("VQ4Yorn.dat");
    EXPECT_TRUE(fm().bUsingWad) << count;
    EXPECT_TRUE(fm().getDirectory().empty()) << count;
    EXPECT_NE(fatal([&] { fm().open("gfx/coin.tga"); }).find("File 'gfx/coin.tga' does not exist."),
              std::string::npos);
  }
}

TEST_F(FileManagerTest, MissingAndUnreadableFilesAreFatal) {
  // The archive itself is looked up on disk, which is why the disk check is the function named.
  std::string missing = fatal([&] { fm().useWad("VQ4Yorn.dat"); });
  EXPECT_NE(
      missing.find("Error: File 'VQ4Yorn.dat' does not exist.\n Function: FileManager::verifyFileDisk()"),
      std::string::npos)
      << missing;
  std::filesystem::create_directory("folder");  // found by the disk test, refused by the open
  std::string refused = fatal([&] { fm().open("folder"); });
  EXPECT_NE(refused.find("folder contains an invalid path.\n Function: FileManager::openDisk()"),
            std::string::npos)
      << refused;
}

// A damaged directory is refused before any entry of it is believed.
TEST_F(FileManagerTest, DamagedDirectoriesAreFatal) {
  const Bytes good = buildWad({{"one", bytesOf("11"), true}, {"two", bytesOf("2222"), true}});
  // Works on a copy, so each case has exactly one damaged field.
  auto patched = [&](size_t at, uint32_t value) {
    Bytes b = good;
    putLE32(b, at, value);
    return b;
  };
  // The limits are tight. Three entries need 4 + 3 * 88 = 268 bytes, more than the file has, and
  // "two" is 4 bytes at the very end, so a size of 5 is one too many. In the wrapping case, offset
  // plus 0xFFFFFFFF gives offset - 1 in 32 bits, which a plain test of the end would accept.
  const struct {
    const char* what;
    Bytes wad;
    const char* message;
  } cases[] = {
      {"no count", {1, 0}, "it has no directory"},
      {"count past the file", patched(0, 3), "a directory of 3 entries does not fit"},
      {"huge count", patched(0, 0x7FFFFFFF), "a directory of 2147483647 entries does not fit"},
      {"offset past the file", patched(offsetField(1), static_cast<uint32_t>(good.size())),
       "entry 'two' lies outside"},
      {"negative offset", patched(offsetField(0), 0xFFFFFFF0u), "entry 'one' lies outside"},
      {"size past the file", patched(sizeField(1), 5), "entry 'two' lies outside"},
      {"size wrapping 32 bits", patched(sizeField(0), 0xFFFFFFFFu), "entry 'one' lies outside"},
  };
  // One engine serves all the cases: each rewrites the same file, and useWad must read it anew.
  for (const auto& c : cases) {
    writeFile("VQ4Yorn.dat", c.wad);
    std::string message = fatal([&] { fm().useWad("VQ4Yorn.dat"); });
    EXPECT_NE(message.find(std::string("Error: Archive 'VQ4Yorn.dat' is damaged: ") + c.message),
              std::string::npos)
        << c.what << ": " << message;
    EXPECT_NE(message.find("Function: FileManager::useWad()"), std::string::npos) << c.what;
  }
}

TEST_F(FileManagerTest, ANameWithoutTerminatorIsTakenAsItsEightyBytes) {
  // The first entry is stored unmasked, so its name bytes can be replaced directly. The 80 bytes
  // copied below fill the field up to the offset and leave no room for a terminator.
  Bytes wad = buildWad({{"short", bytesOf("s"), false}, {"next", bytesOf("n"), true}});
  std::string full(80, 'n');
  std::memcpy(&wad[4], full.data(), 80);
  writeFile("VQ4Yorn.dat", wad);
  fm().useWad("VQ4Yorn.dat");
  EXPECT_EQ(fm().getDirectory()[0].name, full);
  EXPECT_EQ(contents(full), "s");
  // The entry after the full name must still be read from its proper place.
  EXPECT_EQ(contents("next"), "n");
}

TEST_F(FileManagerTest, DebugModeListsTheArchive) {
  writeFile("VQ4Yorn.dat", buildWad({{"gfx/coin.tga", bytesOf("12345"), true}}));
  fm().useWad("VQ4Yorn.dat");
  EXPECT_EQ(engine.readFile("VQ4Yorn.log").find("WAD contents"), std::string::npos);
  // The flag is negative: false turns debug mode on. The archive is then loaded again because the
  // listing is written by useWad itself.
  kiv->bNotDebug = false;
  fm().useWad("VQ4Yorn.dat");
  EXPECT_NE(
      engine.readFile("VQ4Yorn.log").find("FileManager::useWad(): WAD contents: gfx/coin.tga (5 bytes)"),
      std::string::npos);
}

TEST_F(FileManagerTest, PackedFoldersAreSortedAndRepeatable) {
  // The files are created out of order on purpose, so that the sorting has something to do.
  writeFile("src/sfx/b.ogg", bytesOf("b"));
  writeFile("src/gfx/coin.tga", bytesOf("coin"));
  writeFile("src/gfx/coin.tga.ini", bytesOf("[Skin 0]"));
  writeFile("src/Zed", bytesOf("z"));
  Bytes first = packFolder("src");
  EXPECT_EQ(packFolder("src"), first);
  writeFile("VQ4Yorn.dat", first);
  fm().useWad("VQ4Yorn.dat");
  std::vector<std::string> names;
  for (const WadEntry& e : fm().getDirectory()) names.push_back(e.name);
  // Names are relative to the packed folder and ordered by byte value, so "Zed" with its capital
  // comes before "gfx".
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "gfx/coin.tga", "gfx/coin.tga.ini", "sfx/b.ogg"}));
  EXPECT_EQ(contents("gfx/coin.tga.ini"), "[Skin 0]");
  // The writer needs one byte of the 80 for the terminator, so 79 characters are its limit,
  // although the reader accepts a full 80.
  EXPECT_THROW(buildWad({{std::string(80, 'x'), {}, true}}), std::invalid_argument);
}

}  // namespace
