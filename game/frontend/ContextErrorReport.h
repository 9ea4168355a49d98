// The offer, at the start after a crash, to send the crash log, the crash screenshot and the last
// session's recording from the data folder to the game's web host in one form post. Sending needs
// the network wizard to have been completed; until then the screen offers the wizard, and the
// files stay for the next start. With the network set up the files are removed once the server has
// taken them or when the player declines; after a failed or abandoned upload they stay for the
// next start. A file too large to send is left out (the screen says so) and removed with the rest.
#pragma once

#include <cstdint>

#include "engine/screen/Context.h"

class HTTPfile;
class MenuButton;
class MessageViewer;

// A crash log in the data folder: only the log decides.
bool crashReportExists();

class ContextErrorReport : public Context {
 public:
  static constexpr const char* LOG_NAME = "crash.VQ4Yorn.log";
  static constexpr const char* SCREENSHOT_NAME = "crash.VQ4Yorn.jpg";
  static constexpr const char* RECORDING_NAME = "crash.VQ4Yorn.net";
  // Bytes of one file that an upload may hold in memory.
  static constexpr uint32_t MAX_FILE_SIZE = 8u << 20;

  ContextErrorReport();
  ~ContextErrorReport() override;

  // Next needs a configured network; the wizard button is for the other case.
  void onEnter(uint8_t argument) override;
  void tickContents(double time, double dt) override;

  MessageViewer* messages;             // a child
  HTTPfile* request = nullptr;         // not a child: its worker may outlive the screen
  MenuButton* sendButton;              // a child
  MenuButton* wizardButton = nullptr;  // a child, when the network was not configured at the start

 private:
  // Reads the files within the bound and starts the post.
  void send();
  // The three files, whichever of them are there.
  static void removeCrashFiles();
};
