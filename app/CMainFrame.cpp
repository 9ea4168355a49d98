/*
 * Turns a left click into a mouse capture at back-buffer coordinates and, on a close, tears the
 * game down before the window goes.
 */
#include "app/CMainFrame.h"

#include <string>

#include "app/Global.h"
#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "platform/App.h"
#include "platform/Sys.h"

void CMainFrame::OnLButtonDown(int x, int y) {
  if (kiv == nullptr || kiv->pKivInput == nullptr) return;
  windowToBackBuffer(&x, &y);  // full screen shows the back buffer scaled and letterboxed
  kiv->pKivInput->setMouseCaptured(true, static_cast<float>(x), static_cast<float>(y), 0.0f);
}

void CMainFrame::OnClose() {
  // Copied first because Global's destructor clears exitURL; the page opens after that teardown.
  std::string url = global != nullptr ? global->exitURL : std::string();
  if (global != nullptr) {
    delete global;
    global = nullptr;
  }
  if (!url.empty()) plat::sys::openUrl(url);
  if (plat::Window* w = plat::mainWindow()) w->destroy();
}
