// The application: the start-up handler that decides whether this process may run at all, and
// the idle handler that creates the game-wide object and then runs one frame per call.
#pragma once

#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "game/session/PauseDump.h"
#include "game/session/SoakPilot.h"
#include "platform/App.h"
#include "platform/Fs.h"

class CkivDX8frameworkApp : public plat::AppHandler {
 public:
  static constexpr const char* kTitle = "VQ4Yorn";
  static constexpr const char* kLockFile = "VQ4Yorn.lck";  // in the data folder

  bool InitInstance() override;
  bool OnIdle(long count) override;
  void OnClose() override { frame.OnClose(); }
  void OnLButtonDown(int x, int y) override { frame.OnLButtonDown(x, y); }
  // The process's exit code: 0, or 1 for a start that another copy stopped.
  int ExitInstance() override { return exitCode; }

  // True when a copy of this executable (by name, without regard to case) run by this user is the
  // process that holds this data folder's lock, which its stop request reaches; says so on standard
  // error with its id. Copies on other data folders, and other users' copies, run beside this one.
  static bool isAlreadyRunning(int folderHolder);
  // True when another copy, under any name, holds this data folder's lock: two would overwrite each
  // other's settings and profiles, and the second would empty the first one's log. Otherwise this
  // process holds the folder's lock from here to its end. Says so on standard error (there is no
  // log yet).
  static bool isDataFolderInUse(plat::fs::LockResult lock);
  // The installed game's data folder is made at its first start; what went wrong when it cannot
  // be, else empty.
  static std::string makeDataFolder();
  // What keeps this run from making files in its data folder (read-only, missing), else empty.
  static std::string unwritableDataFolder();

 private:
  CMainFrame frame;
  int exitCode = 0;
  // A data folder where nothing of this run can be saved: said on standard error at the start, in
  // the log and, over the main menu, in the game's own box.
  std::string dataFolderProblem;
  // The network soak's player, when its setting is there (headless runs only).
  std::unique_ptr<SoakPilot> soakPilot;
  // The state file of each pause, when its setting is there (tests of several copies).
  std::unique_ptr<PauseDump> pauseDump;
};
