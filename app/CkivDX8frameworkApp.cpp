/*
 * Decides at start-up whether this process goes on, then drives the game a frame at a time. The
 * options that print or stop end the process before the data folder is made or locked; otherwise
 * the folder's lock tells whether another copy is in the way, and the window is created last. A
 * data folder that cannot be made or written does not stop the start: its message is printed,
 * queued for the log and handed to Global. The first idle call builds Global and, unless loading
 * was cut short, goes straight on to a frame as later calls do.
 */
#include "app/CkivDX8frameworkApp.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/DataPath.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/screen/ContextManager.h"
#include "game/core/SavedSettings.h"
#include "platform/Clock.h"
#include "platform/Fs.h"
#include "platform/Places.h"
#include "platform/Sys.h"

namespace {

// What --help prints; the folder is the one this run would use.
void printUsage() {
  std::printf(
      "Usage: %s [--help] [--version] [-U3stop]\n"
      "An arcade space shoot-'em-up for up to four players, solo, on a LAN or over the Internet.\n"
      "\n"
      "  --help      this text, then ends\n"
      "  --version   the version, then ends\n"
      "  -U3stop     asks the copy running on this data folder to close, then ends\n"
      "\n"
      "The settings, profiles, savegames, crash files and session recording are kept in the data\n"
      "folder: $U3_APP_DATA_PATH when it is set; for an installed game $XDG_DATA_HOME/vq4yorn\n"
      "(~/.local/share/vq4yorn), where its log and F9 screenshots go too; else the folder it is\n"
      "started in. This run's data folder: %s\n",
      CkivDX8frameworkApp::kTitle, getDataPath().c_str());
}

// The data folder as a player finds it: the whole path.
std::string dataFolderShown() {
  // This form of absolute reports a failure through ec instead of throwing filesystem_error; the
  // path is then shown as getDataPath gives it.
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(getDataPath(), ec);
  return ec ? getDataPath() : path.lexically_normal().string();
}

bool hasArgument(const char* wanted) {
  for (const std::string& a : plat::commandArguments())
    if (a == wanted) return true;
  return false;
}

// Every argument that is none of the options is named, on standard error now and in the log once
// it is open; the game starts all the same.
void reportUnknownArguments() {
  for (const std::string& a : plat::commandArguments()) {
    if (a == "--help" || a == "-h" || a == "--version" || a.find("-U3stop") != std::string::npos) continue;
    const std::string text =
        "Unknown option '" + a + "' is ignored; " + plat::sys::exeBaseName() + " --help lists the options.";
    std::fprintf(stderr, "CkivDX8frameworkApp::InitInstance(): %s\n", text.c_str());
    Logger::logWhenOpen("CkivDX8frameworkApp::InitInstance", text);
  }
}

}  // namespace

bool CkivDX8frameworkApp::InitInstance() {
  if (hasArgument("--help") || hasArgument("-h")) {
    printUsage();
    return false;
  }
  if (hasArgument("--version")) {
    std::printf("%s %s\n", kTitle, SavedSettings::VERSION_TEXT);
    return false;
  }
  // Looked for anywhere in the command tail, not as a whole argument, which is why
  // reportUnknownArguments also passes over an argument that merely contains it.
  if (plat::commandTail().find("-U3stop") != std::string::npos) {
    if (plat::sys::requestCloseOfWindowTitled(kTitle)) plat::clock::sleepMs(2000);
    return false;
  }
  reportUnknownArguments();
  dataFolderProblem = makeDataFolder();
  // One copy a data folder: its lock names the process that holds it.
  int holder = 0;
  const plat::fs::LockResult lock = plat::fs::holdLockForProcess(getDataPath() + kLockFile, nullptr, &holder);
  // The holder's id counts only while the lock is held elsewhere; zero makes isAlreadyRunning
  // answer false without listing processes.
  if (lock != plat::fs::LockResult::InUse) holder = 0;
  // The narrower test comes first because it can name the process and how to close it; the second
  // catches any other holder. The || stops at the first true answer, so one refusal prints one
  // message.
  if (isAlreadyRunning(holder) || isDataFolderInUse(lock)) {
    exitCode = 1;
    return false;
  }
  // A folder that could not be made already has its message, so the write test is skipped and
  // cannot replace it.
  if (dataFolderProblem.empty()) dataFolderProblem = unwritableDataFolder();
  if (!dataFolderProblem.empty()) {
    std::fprintf(stderr, "CkivDX8frameworkApp::InitInstance(): %s\n", dataFolderProblem.c_str());
    Logger::logWhenOpen("CkivDX8frameworkApp::InitInstance", dataFolderProblem);
  }
  plat::Window::createMain(kTitle, true);
  return true;
}

bool CkivDX8frameworkApp::isAlreadyRunning(int folderHolder) {
  if (folderHolder <= 0 || folderHolder == getpid()) return false;
  bool listOk = false;
  const std::string name = plat::sys::exeBaseName();
  const std::vector<int> copies = plat::sys::processesNamed(name, geteuid(), &listOk);
  // An unreadable process list gives false here, but the start is still refused: isDataFolderInUse
  // runs next and looks at the lock alone.
  if (!listOk || std::find(copies.begin(), copies.end(), folderHolder) == copies.end()) return false;
  std::fprintf(stderr,
               "CkivDX8frameworkApp::InitInstance(): %s is already running as process %d on the data folder "
               "%s; \"%s -U3stop\" closes it.\n",
               kTitle, folderHolder, dataFolderShown().c_str(), name.c_str());
  return true;
}

std::string CkivDX8frameworkApp::makeDataFolder() {
  int error = 0;
  if (plat::places::makeDataFolder(&error)) return {};
  return "The data folder " + dataFolderShown() + " cannot be made (" + std::strerror(error) +
         "): nothing of this run is saved.";
}

std::string CkivDX8frameworkApp::unwritableDataFolder() {
  int error = 0;
  if (plat::fs::canCreateFilesIn(getDataPath(), &error)) return {};
  return "The data folder " + dataFolderShown() + " cannot be written (" + std::strerror(error) +
         "): nothing of this run is saved.";
}

bool CkivDX8frameworkApp::isDataFolderInUse(plat::fs::LockResult lock) {
  // A folder where the lock cannot be made (read-only, missing) is one where nothing is saved: the
  // copies cannot harm each other's files there.
  if (lock != plat::fs::LockResult::InUse) return false;
  std::fprintf(
      stderr,
      "CkivDX8frameworkApp::InitInstance(): Another copy of %s uses the data folder %s; this one ends.\n",
      kTitle, dataFolderShown().c_str());
  return true;
}

bool CkivDX8frameworkApp::OnIdle(long) {
  if (global == nullptr) {
    global = new Global();
    // Must be set before init, because init2 puts up the message box only when this text is not
    // empty.
    global->dataFolderProblem = dataFolderProblem;
    global->init();
    if (global->bClosedWhileLoading) return true;  // the loop handles the close it posted
    Logger::logFrom("CkivDX8frameworkApp::OnIdle", "Entering game loop.");
    soakPilot = SoakPilot::fromEnvironment();
    pauseDump = PauseDump::fromEnvironment();
  }
  try {
    if (soakPilot != nullptr) soakPilot->beforeFrame();
    kiv->runFrame(global->pContextManager);
    if (soakPilot != nullptr) soakPilot->afterFrame();
    if (pauseDump != nullptr) pauseDump->afterFrame();
  } catch (const std::exception& e) {
    std::string text = e.what();
    if (text.size() > 1024) text.resize(1024);
    kivdetail::failExplicit("CkivDX8frameworkApp::OnIdle", "kivDX8framework", __LINE__,
                            "Unhandled exception: %s", text.c_str());
  }
  // The close is posted, not carried out here, so that global is deleted later in OnClose and not
  // in the middle of this call.
  if (global->pContextManager->bQuit) {
    if (plat::Window* w = plat::mainWindow()) w->postClose();
  }
  return true;
}
