// The in-game chat entry of a client: a window at the bottom edge with an edit box that takes the
// typed keys wherever the pointer is; Enter sends the line of at most 25 characters (an empty line
// sends nothing) and Escape closes the window, both when the key is let go. The root object
// creates it when the chat key is released, ticks and draws it, and deletes it once it has
// finished; while it is open the ship does not answer the keys.
#pragma once

#include <string>

#include "engine/screen/Context.h"

class MenuEditBox;

class ContextChat : public Context {
 public:
  static constexpr int MAX_LENGTH = 25;

  ContextChat();

  void tickContents(double time, double dt) override;

  std::string text() const { return message; }

  char message[MAX_LENGTH + 1] = {};  // the edit box's buffer
  MenuEditBox* editBox;               // a child
};
