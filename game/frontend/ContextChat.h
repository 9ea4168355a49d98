// The in-game chat entry of a client: the player types one line of at most 25 characters and
// sends it to every player; Enter sends it (an empty line sends nothing) and Escape closes it,
// both when the key is let go. The root object creates it when the chat key is released, ticks
// it and deletes it once it has finished. Its window and edit box, which draw the line, come with
// the menu widgets; here the typed keys go straight into the line.
#pragma once

#include <string>

#include "engine/screen/Context.h"

class ContextChat : public Context {
 public:
  static constexpr int MAX_LENGTH = 25;

  ContextChat();

  void tickContents(double time, double dt) override;

  std::string message;
};
