// The main window's message handlers: the left click and the close, the only way out of a
// running program.
#pragma once

class CMainFrame {
 public:
  void OnLButtonDown(int x, int y);
  void OnClose();
};
