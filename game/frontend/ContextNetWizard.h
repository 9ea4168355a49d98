// The first step of the network wizard: a connection test posted to the web host, whose reply
// names the master server. A failed test leaves no master server but lets the chain go on, for
// LAN games. What the test found becomes the setting with Next; Cancel leaves the setting alone. For the test
// the game may run in a window, so that a firewall's questions can be answered; the player's display mode
// comes back when the page goes.
#pragma once

#include <string>
#include <vector>

#include "engine/net/NetAddress.h"
#include "engine/screen/Context.h"

class HTTPfile;
class MenuButton;
class MenuToggle;
class MessageViewer;

class ContextNetWizard : public Context {
 public:
  // After "Failed.": what is lost and that LAN games can still be set up.
  static constexpr const char* FAILED_LINES[] = {"Internet games will not be available,",
                                                 "but LAN games can be set up: press Next."};

  ContextNetWizard();
  // An unfinished test is abandoned, never awaited.
  ~ContextNetWizard() override;

  void tickContents(double time, double dt) override;

  // The master server a reply names: its text, white space at its end aside, is one line that is
  // a dotted quad, ':' and a port. Nothing is looked up.
  static bool masterServerFrom(const std::vector<std::string>& replyLines, NetAddress* address);

  MessageViewer* messages;
  HTTPfile* request = nullptr;
  MenuButton* nextButton;
  MenuToggle* runOnDesktopToggle;
  bool bSavedFullScreen;
  bool bRunOnDesktop;
  // The master server that the ended test names; cleared after a failure or another reply.
  NetAddress testedMasterServer;

 private:
  void startTest();
  void readResult(int status);
  // The player's display mode again, applied when the test had changed it.
  void restoreDisplayMode();
};
