#include "app/CMainFrame.h"

#include <string>

#include "app/Global.h"
#include "platform/App.h"
#include "platform/Sys.h"

void CMainFrame::OnLButtonDown(int, int) {}

void CMainFrame::OnClose() {
  std::string url = global != nullptr ? global->exitURL : std::string();
  if (global != nullptr) {
    delete global;
    global = nullptr;
  }
  if (!url.empty()) plat::sys::openUrl(url);
  if (plat::Window* w = plat::mainWindow()) w->destroy();
}
