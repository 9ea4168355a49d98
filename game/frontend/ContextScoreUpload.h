// The upload of the high-score table: the whole saved-settings record, as the file "VQ4Yorn.hst"
// holds it, posted to the game's web host; Next sends it, the server's reply is shown line by line
// and Next, now Finish, closes the screen.
#pragma once

#include "engine/screen/Context.h"

class HTTPfile;
class MenuButton;
class MessageViewer;

class ContextScoreUpload : public Context {
 public:
  static constexpr const char* FILE_NAME = "VQ4Yorn.hst";

  ContextScoreUpload();
  ~ContextScoreUpload() override;

  void tickContents(double time, double dt) override;

  MessageViewer* messages;      // a child
  HTTPfile* request = nullptr;  // not a child: its worker may outlive the screen
  MenuButton* nextButton;       // a child
};
