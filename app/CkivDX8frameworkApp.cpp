#include "app/CkivDX8frameworkApp.h"

#include <cstdio>
#include <exception>
#include <string>

#include "app/Global.h"
#include "engine/core/DataPath.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/screen/ContextManager.h"
#include "platform/Clock.h"
#include "platform/Fs.h"
#include "platform/Sys.h"

bool CkivDX8frameworkApp::InitInstance() {
  if (plat::commandTail().find("-U3stop") != std::string::npos) {
    if (plat::sys::requestCloseOfWindowTitled(kTitle)) plat::clock::sleepMs(2000);
    return false;
  }
  if (isAlreadyRunning()) return false;
  if (isDataFolderInUse()) return false;
  plat::Window::createMain(kTitle, true);
  return true;
}

bool CkivDX8frameworkApp::isAlreadyRunning() {
  bool snapshotOk = false;
  int count = plat::sys::countProcessesNamed(plat::sys::exeBaseName(), &snapshotOk);
  return snapshotOk && count > 1;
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
  }
  try {
    if (soakPilot != nullptr) soakPilot->beforeFrame();
    kiv->runFrame(global->pContextManager);
    if (soakPilot != nullptr) soakPilot->afterFrame();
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
