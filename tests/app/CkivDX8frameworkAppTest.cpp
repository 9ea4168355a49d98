// The single-copy check: a start stops only for a copy of its own, run by its own user, that holds
// its data folder; the line it prints names that process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/CkivDX8frameworkApp.h"
#include "platform/Fs.h"
#include "platform/Sys.h"
#include "support/LockHolder.h"
#include "support/TestEngine.h"

TEST(CkivDX8frameworkApp, OnlyTheUsersOwnCopyThatHoldsTheDataFolderStopsAStart) {
  TestEngine engine;  // the data folder is its folder
  // The holder is a second process that keeps the lock for the rest of the test; a lock of this
  // process would not do, since its own id never stops a start.
  LockHolder holder(engine.folder() + "/" + CkivDX8frameworkApp::kLockFile);
  ASSERT_TRUE(holder.held);
  int named = 0;
  // The refused lock also reports who holds it. That id is what isAlreadyRunning is given below.
  ASSERT_EQ(
      plat::fs::holdLockForProcess(engine.folder() + "/" + CkivDX8frameworkApp::kLockFile, nullptr, &named),
      plat::fs::LockResult::InUse);
  ASSERT_EQ(named, holder.pid);

  const std::string name = plat::sys::exeBaseName();
  // The other user's id must differ from this one's, so when the test itself runs as 65534 it
  // becomes 1000.
  const uint32_t me = geteuid(), other = me == 65534 ? 1000 : 65534;
  const std::vector<plat::sys::ProcessEntry> anotherUsers = {{holder.pid, other, name, false}};
  const std::vector<plat::sys::ProcessEntry> anotherName = {{holder.pid, me, name + "Other", false}};
  const std::vector<plat::sys::ProcessEntry> mine = {{holder.pid, me, name, false}};
  const struct {
    const char* what;
    const std::vector<plat::sys::ProcessEntry>* list;  // null: the system's
    // 0 means that no process holds the folder; then even a matching name and user do not stop the
    // start.
    int folderHolder;
    bool stops;
  } cases[] = {
      {"the user's own copy, as the system lists it", nullptr, holder.pid, true},
      {"the same, listed by hand", &mine, holder.pid, true},
      {"another user's copy", &anotherUsers, holder.pid, false},
      {"another program", &anotherName, holder.pid, false},
      {"a folder that nobody holds", &mine, 0, false},
      {"this process itself", nullptr, getpid(), false},
  };
  // The list is set as a pointer and taken back after each case, so no later lookup reaches a
  // vector of this test. A case that does not stop must print nothing at all.
  for (const auto& c : cases) {
    plat::sys::setProcessListForTests(c.list);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CkivDX8frameworkApp::isAlreadyRunning(c.folderHolder), c.stops) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    plat::sys::setProcessListForTests(nullptr);
    if (c.stops)
      EXPECT_EQ(err, "CkivDX8frameworkApp::InitInstance(): VQ4Yorn is already running as process " +
                         std::to_string(holder.pid) + " on the data folder " + engine.folder() + "/; \"" +
                         name + " -U3stop\" closes it.\n")
          << c.what;
    else
      EXPECT_EQ(err, "") << c.what;
  }
}
