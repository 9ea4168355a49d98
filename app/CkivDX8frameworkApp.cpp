#include "app/CkivDX8frameworkApp.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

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

bool hasArgument(const char* wanted) {
  for (const std::string& a : plat::commandArguments())
    if (a == wanted) return true;
  return false;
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
  if (plat::commandTail().find("-U3stop") != std::string::npos) {
    if (plat::sys::requestCloseOfWindowTitled(kTitle)) plat::clock::sleepMs(2000);
    return false;
  }
  if (isAlreadyRunning()) return false;
  makeDataFolder();
  if (isDataFolderInUse()) return false;
  plat::Window::createMain(kTitle, true);
  return true;
}

bool CkivDX8frameworkApp::isAlreadyRunning() {
  bool snapshotOk = false;
  int count = plat::sys::countProcessesNamed(plat::sys::exeBaseName(), &snapshotOk);
  return snapshotOk && count > 1;
}

void CkivDX8frameworkApp::makeDataFolder() {
  int error = 0;
  if (plat::places::makeDataFolder(&error)) return;
  std::fprintf(
      stderr, "CkivDX8frameworkApp::InitInstance(): Cannot make the data folder %s (%s); nothing is saved.\n",
      getDataPath().c_str(), std::strerror(error));
}

bool CkivDX8frameworkApp::isDataFolderInUse() {
  // A folder where the lock cannot be made (read-only, missing) is one where nothing is saved: the
  // copies cannot harm each other's files there.
  if (plat::fs::holdLockForProcess(getDataPath() + kLockFile) != plat::fs::LockResult::InUse) return false;
  std::fprintf(
      stderr,
      "CkivDX8frameworkApp::InitInstance(): Another copy of %s uses the data folder %s; this one ends.\n",
      kTitle, getDataPath().c_str());
  return true;
}

bool CkivDX8frameworkApp::OnIdle(long) {
  if (global == nullptr) {
    global = new Global();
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
  if (global->pContextManager->bQuit) {
    if (plat::Window* w = plat::mainWindow()) w->postClose();
  }
  return true;
}
