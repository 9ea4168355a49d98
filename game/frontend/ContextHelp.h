// The help screen over the menus' stars: two web buttons, to the documentation beside the game and
// to the on-line help on the studio's web host (each ends the program and opens its page in the
// browser once the window has closed), and Back.
#pragma once

#include "engine/screen/Context.h"

class ContextHelp : public Context {
 public:
  ContextHelp();
  ~ContextHelp() override;
};
