// How to play, behind the main menu's "Save the World": alone, on the local network, with friends
// or strangers over the Internet, or (in debug mode) the playback of the last recording; Next goes
// on to the solo menu or to the session, and the page stays beneath for the return.
#pragma once

#include <cstdint>

#include "engine/screen/Context.h"

class MenuButton;

class ContextGameMode : public Context {
 public:
  enum Mode { SOLO = 0, LAN = 1, FRIENDS = 2, INTERNET = 3, PLAYBACK = 4 };
  // Where Next leads from a mode.
  enum class Step { NONE, SOLO_MENU, NETWORK_WIZARD, LAN_SESSION, NETWORK_OPTIONS, PLAYBACK_SESSION };

  ContextGameMode();

  void tickContents(double time, double dt) override;

  // Every network game needs the network wizard to have been completed first.
  static Step nextStep(int32_t mode, bool networkConfigured);
  // The screen that Next pushes for the mode; a session is also made the running one.
  static Context* openNext(int32_t mode, bool networkConfigured);

  MenuButton* nextButton;
  MenuButton* helpButton;
  int32_t mode = SOLO;
};
