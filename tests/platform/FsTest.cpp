#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Fs.h"
#include "support/FakeClock.h"
#include "support/LockHolder.h"
#include "support/OtherUser.h"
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

size_t entriesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A link stays a link: the write lands in the file it names, also through a chain of links, also
// when that file does not exist yet.
TEST(Fs, AReplacementWritesThroughSymbolicLinks) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // link, what it names
    const char* target;
    bool targetExists;
  };
  for (const Case& c : {Case{"absolute", {{"data.bin", "@/real/data.bin"}}, "real/data.bin", true},
                        Case{"relative", {{"data.bin", "real/data.bin"}}, "real/data.bin", true},
                        Case{"chain", {{"data.bin", "hop"}, {"hop", "real/data.bin"}}, "real/data.bin", true},
                        Case{"dangling", {{"data.bin", "real/new.bin"}}, "real/new.bin", false}}) {
    TempDir dir;
    const std::string root = dir.path() + "/";
    std::filesystem::create_directory(root + "real");
    if (c.targetExists) touch(root + c.target, "old and longer");
    for (const auto& [link, to] : c.links) {
      std::string where = to[0] == '@' ? dir.path() + (to + 1) : to;
      std::filesystem::create_symlink(where, root + link);
    }
    int error = -1;
    ASSERT_TRUE(plat::fs::writeFileAtomic(root + "data.bin", "new", 3, &error)) << c.name << " " << error;
    EXPECT_TRUE(std::filesystem::is_symlink(root + "data.bin")) << c.name;
    EXPECT_EQ(readWhole(root + c.target), "new") << c.name;
    EXPECT_EQ(entriesIn(root + "real"), 1u) << c.name;  // no temporary file stays
    EXPECT_EQ(entriesIn(dir.path()), 1u + c.links.size()) << c.name;
  }

  TempDir dir;
  std::filesystem::create_symlink("b", dir.path() + "/a");
  std::filesystem::create_symlink("a", dir.path() + "/b");
  int error = 0;
  EXPECT_FALSE(plat::fs::writeFileAtomic(dir.path() + "/a", "new", 3, &error));
  EXPECT_EQ(error, ELOOP);
  EXPECT_EQ(entriesIn(dir.path()), 2u);
}

// The rename needs only the folder's permission: a file that the player may not write is still
// left as it is. Root writes anything, so the player here is another user.
TEST(Fs, AFileThePlayerMayNotWriteIsLeftAsItIs) {
  struct Case {
    mode_t mode;
    bool replaced;
  };
  for (Case c : {Case{0444, false}, Case{0000, false}, Case{0666, true}}) {
    TempDir dir;
    const std::string path = dir.path() + "/data.bin";
    touch(path, "old");
    chmod(path.c_str(), c.mode);
    ino_t before = inodeOf(path);
    int error = -1;
    bool written;
    {
      OtherUser player(dir.path());
      written = plat::fs::writeFileAtomic(path, "new", 3, &error);
    }
    EXPECT_EQ(written, c.replaced) << c.mode;
    EXPECT_EQ(error, c.replaced ? 0 : EACCES) << c.mode;
    EXPECT_EQ(inodeOf(path) == before, !c.replaced) << c.mode;
    chmod(path.c_str(), 0644);
    EXPECT_EQ(readWhole(path), c.replaced ? "new" : "old") << c.mode;
    EXPECT_EQ(entriesIn(dir.path()), 1u) << c.mode;
  }
}

// A writer killed between its temporary file and the rename leaves the temporary file; the next
// write of the same file removes it. One of a writer that still runs stays, as do other files.
TEST(Fs, ATemporaryFileThatAKilledWriterLeftGoesWithTheNextWrite) {
  TempDir dir;
  const std::string path = dir.path() + "/data.bin";
  touch(path, "old");
  pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    pause();
    _exit(0);
  }
  pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    plat::fs::setBeforeRenameHookForTests([](const std::string&) {
      raise(SIGKILL);
      return 0;
    });
    plat::fs::writeFileAtomic(path, "lost", 4);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string left = path + ".tmp" + std::to_string(killed);
  ASSERT_EQ(readWhole(left), "lost");
  const std::string running = path + ".tmp" + std::to_string(live);
  touch(running, "in progress");
  touch(path + ".tmpold", "not a temporary file");
  touch(dir.path() + "/other.bin.tmp" + std::to_string(killed), "another file's");

  EXPECT_TRUE(plat::fs::writeFileAtomic(path, "new", 3));
  EXPECT_EQ(readWhole(path), "new");
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(running));
  EXPECT_TRUE(std::filesystem::exists(path + ".tmpold"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/other.bin.tmp" + std::to_string(killed)));
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
}

// The lock holds for the life of its process, against any other process, and ends with it however
// it ends; while it holds, the file names its process.
TEST(Fs, AProcessLockHoldsUntilItsProcessEnds) {
  TempDir dir;
  const std::string lock = dir.path() + "/app.lck";
  LockHolder holder(lock);
  EXPECT_TRUE(holder.held);
  int error = 0, named = 0;
  EXPECT_EQ(plat::fs::holdLockForProcess(lock, &error, &named), plat::fs::LockResult::InUse);
  EXPECT_EQ(error, EWOULDBLOCK);
  EXPECT_EQ(named, holder.pid) << "the file names the process that holds it";
  holder.end();
  EXPECT_EQ(plat::fs::holdLockForProcess(lock), plat::fs::LockResult::Held);
  EXPECT_EQ(plat::fs::holdLockForProcess(dir.path() + "/missing/app.lck", &error),
            plat::fs::LockResult::Unavailable);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace

// A flood of lines costs few writes: what comes within FLUSH_SECONDS of the last flush waits in
// the buffer until the clock, the owner's loop, a flush or the end sends it.
TEST(TextWriter, LinesWaitForTheirTimeThenReachTheFileTogether) {
  TempDir dir;
  FakeClock clock;
  const std::string path = dir.path() + "/w.log";
  {
    auto w = plat::fs::TextWriter::create(path);
    w->write("one\n");
    EXPECT_EQ(readWhole(path), "one\r\n") << "the first line after a quiet spell goes at once";
    w->write("two\n");
    w->flushIfDue();
    EXPECT_EQ(readWhole(path), "one\r\n") << "too soon";
    clock.advance(plat::fs::TextWriter::FLUSH_SECONDS);
    w->flushIfDue();
    EXPECT_EQ(readWhole(path), "one\r\ntwo\r\n");
    w->write("three\n");
    w->write(std::string(plat::fs::TextWriter::BUFFER_BYTES, 'x'));
    EXPECT_EQ(readWhole(path).size(), 10 + 7 + plat::fs::TextWriter::BUFFER_BYTES)
        << "a full buffer goes at once";
    w->write("four\n");
    w->flush();
    EXPECT_EQ(readWhole(path).substr(readWhole(path).size() - 6), "four\r\n");
    w->write("five\n");
  }
  const std::string all = readWhole(path);
  EXPECT_EQ(all.substr(all.size() - 6), "five\r\n") << "the end sends the rest";
}

TEST(TextWriter, AppendsWithPlainLineEndsOrStartsAfresh) {
  TempDir dir;
  const std::string path = dir.path() + "/w.log";
  using plat::fs::TextWriter;
  TextWriter::create(path)->write("old\n");
  TextWriter::create(path, TextWriter::Open::Append, TextWriter::LineEnds::Lf)->write("a\nb\n");
  EXPECT_EQ(readWhole(path), "old\r\na\nb\n");
  TextWriter::create(path)->write("new\n");
  EXPECT_EQ(readWhole(path), "new\r\n");
  EXPECT_THROW(TextWriter::create(dir.path() + "/no/such/folder/w.log"), plat::fs::FileException);
}

// A crash signal sends the lines that wait in the buffer before the process dies of it, or before
// the sanitiser that had the signal first reports it.
TEST(TextWriter, TheLinesBeforeACrashSignalAreInTheFile) {
  struct Crash {
    const char* name;
    void (*die)();
    int signal;
  };
  const Crash crashes[] = {
      {"a segmentation fault", [] { raise(SIGSEGV); }, SIGSEGV},
      {"abort()", [] { std::abort(); }, SIGABRT},
  };
  for (const Crash& crash : crashes) {
    TempDir dir;
    const std::string path = dir.path() + "/w.log";
#if defined(__SANITIZE_ADDRESS__)
    const bool sanitiserReports = crash.signal == SIGSEGV;
#else
    const bool sanitiserReports = false;
#endif
    const auto died = [&crash, sanitiserReports](int status) {
      return sanitiserReports ? WIFEXITED(status) && WEXITSTATUS(status) == 1
                              : WIFSIGNALED(status) && WTERMSIG(status) == crash.signal;
    };
    EXPECT_EXIT(
        {
          const rlimit noCore{};  // no core file left behind
          setrlimit(RLIMIT_CORE, &noCore);
          FakeClock clock;
          auto w = plat::fs::TextWriter::create(path);
          w->write("first\n");
          w->write("the line before the crash\n");
          if (readWhole(path) != "first\r\n") std::_Exit(3);  // the second line did not wait
          crash.die();
        },
        died, sanitiserReports ? "AddressSanitizer: SEGV" : "")
        << crash.name;
    EXPECT_EQ(readWhole(path), "first\r\nthe line before the crash\r\n") << crash.name;
  }
}
