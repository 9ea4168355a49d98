// A line of text typed into the caller's character buffer: while the pointer is on it, each
// character typed is appended when it is allowed and the text is shorter than the limit, and
// Backspace takes the last one off; the buffer always holds the text with its terminator. A
// cursor blinks at 4 Hz on the screen's clock while typing is possible.
#pragma once

#include <cstdint>
#include <string>

#include "game/frontend/MenuItem.h"

class MenuEditBox : public MenuItem {
 public:
  // The buffer holds at least maxLength + 1 characters; its text (up to maxLength) is the start.
  MenuEditBox(float x, float y, float z, const std::string& caption, const std::string& description,
              char* buffer, int32_t maxLength);

  void tick(double time, double dt) override;
  void render() override;

  // Every character from the space to the right brace but the grave accent (no tilde either).
  static std::string defaultAllowedCharacters();

  std::string allowedCharacters;
  std::string text;
  int32_t maxLength;
  char* pBuffer;  // the caller's, not owned
  bool bCursorVisible = false;
};
