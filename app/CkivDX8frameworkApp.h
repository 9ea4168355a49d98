// The application: the start-up handler that decides whether this process may run at all, and
// the idle handler that creates the game-wide object and then runs one frame per call.
#pragma once

#include "app/CMainFrame.h"
#include "platform/App.h"

class CkivDX8frameworkApp : public plat::AppHandler {
 public:
  static constexpr const char* kTitle = "VQ4Yorn";

  bool InitInstance() override;
  bool OnIdle(long count) override;
  void OnClose() override { frame.OnClose(); }
  void OnLButtonDown(int x, int y) override { frame.OnLButtonDown(x, y); }
  int ExitInstance() override { return 0; }

  static bool isAlreadyRunning();

 private:
  CMainFrame frame;
};
