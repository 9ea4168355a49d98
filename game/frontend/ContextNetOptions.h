// The page before a game over the Internet: the keyword that friends share, or how far away to
// look for strangers; then the session starts, unless no master server is known.
#pragma once

#include <cstdint>

#include "engine/screen/Context.h"

class MenuButton;
class MenuEditBox;

class ContextNetOptions : public Context {
 public:
  enum Mode { FRIENDS = 2, INTERNET = 3 };
  static constexpr int32_t MAX_KEYWORD = 15;
  static constexpr const char* UNAVAILABLE_TEXT =
      "Internet games are not available.|Please run the Network Wizard|to find out the current status.";

  explicit ContextNetOptions(int32_t mode);

  void tickContents(double time, double dt) override;

  MenuButton* wizardButton;
  MenuButton* startButton;
  MenuEditBox* keywordBox = nullptr;  // friends only
  int32_t mode;
};
