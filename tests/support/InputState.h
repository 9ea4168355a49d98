// The input service's tables set by hand, for tests that tick widgets and screens without its
// poll: the pointer on a point of the field (origin at the centre, y up), keys and mouse buttons
// newly pressed in this frame with the text they type, and the next frame's view of them (held,
// so nothing is new).
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "platform/Input.h"

inline void pointAt(float x, float y) {
  const DisplayField field = displayField();
  KivInput* input = kiv->pKivInput;
  input->pointerPos[0] = x + field.fovWidth / 2;
  input->pointerPos[1] = y + field.fovHeight / 2;
}

// What the system's text events bring for the keys newly pressed in the tables, as the text boxes
// read it: each key's character on a US layout (shifted while a Shift key is down), Backspace as 8
// and Enter as 13, in the order of their codes; keys without a character type nothing.
inline void typeNewlyPressedKeys() {
  KivInput* input = kiv->pKivInput;
  const bool shift = input->isKeyDown(42) || input->isKeyDown(54);
  input->typedText.clear();
  for (int code = 1; code < 256; ++code) {
    if (!input->isKeyNewlyPressed(code)) continue;
    const char c = plat::input::keyToChar(code, shift);
    if ((c >= ' ' && c != 127) || c == 8 || c == 13) input->typedText += c;
  }
}

// Text typed since the last frame, as it comes from the system's text events: every character in
// one frame, whatever keys the tables hold.
inline void typeText(const std::string& text) {
  kiv->pKivInput->typedText = text;
}

// Down in this frame and up in the one before; every other key and button up in both.
inline void pressKeys(std::initializer_list<int> codes, bool mouseButton = false) {
  KivInput* input = kiv->pKivInput;
  std::memset(input->previousKeyTable, 0, sizeof input->previousKeyTable);
  std::memset(input->keyTable, 0, sizeof input->keyTable);
  for (int code : codes) input->keyTable[code] = 0x80;
  input->previousMouseState = {};
  input->mouseState = {};
  if (mouseButton) input->mouseState.button[0] = 0x80;
  typeNewlyPressedKeys();
}

inline void pressMouseButton() {
  pressKeys({}, true);
}

// A key held from before (Shift, say) with another newly pressed.
inline void holdAndPress(int held, int pressed) {
  pressKeys({held, pressed});
  kiv->pKivInput->previousKeyTable[held] = 0x80;
  typeNewlyPressedKeys();
}

// The next poll of the same keys and buttons: they are held, none is new.
inline void holdInput() {
  KivInput* input = kiv->pKivInput;
  std::memcpy(input->previousKeyTable, input->keyTable, sizeof input->keyTable);
  input->previousMouseState = input->mouseState;
  input->typedText.clear();
}

inline void releaseInput() {
  pressKeys({});
}
