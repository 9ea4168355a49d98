// The input service: once per frame it reads the keyboard, the mouse and the first joystick into
// one table of 312 key codes (and keeps the previous frame's copy), and moves the logical mouse
// pointer over the field. Everything else asks about keys only by key code.
//
// Key codes: 0-255 keyboard scan codes (1 Escape, 57 Space, 200 Up arrow, ...), 256-259 joystick
// up, down, left and right, 272-303 joystick buttons 0-31; 260-271 and 304-311 never go down.
// Code 0 is no key: the functions that return a code use it for "none".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/RuntimeClass.h"
#include "platform/Input.h"

class KivInput : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int kKeyCodes = 312;
  static constexpr int kJoyUp = 256, kJoyDown = 257, kJoyLeft = 258, kJoyRight = 259;
  static constexpr int kJoyButton0 = 272;

  KivInput();
  ~KivInput() override;

  void poll();

  bool isKeyDown(int code) const { return inRange(code) && (keyTable[code] & 0x80) != 0; }
  bool isKeyNewlyPressed(int code) const { return isKeyDown(code) && (previousKeyTable[code] & 0x80) == 0; }
  // The lowest newly pressed code, or 0.
  int getNewKeyPress() const;
  // The character of a keyboard code on a US layout, shifted while either Shift key is down
  // (Caps Lock is not looked at); 0 for code 0, codes of 256 and up and keys without one.
  char keyToChar(int code) const;
  // Any mouse button down this frame that was up in the frame before.
  bool isMouseClicked() const;
  // Takes the mouse (a left click in the window, at its client point; a zero point keeps the
  // pointer where it is) or gives it back to the system, leaving the system cursor where the
  // pointer is.
  void setMouseCaptured(bool capture, float x, float y, float z);

  // The key names belong to the language table, which fills them whenever the language is set:
  // first the language's word for an unknown key with each code ("%s-%d"; code 0 empty), then a
  // name for every named code.
  void setUnknownKeyNames(const std::string& unknownWord);
  void setKeyName(int code, const std::string& name);
  const std::string& getKeyName(int code) const;

  bool bTrackKeyboard = true;
  bool bTrackMouse = true;
  bool bMouseReleased = false;
  bool bTrackJoystick = true;
  // What was typed since the poll before, in order, in Windows-1252 (8 for Backspace, 13 for Enter):
  // the text boxes read it, so that no press between two frames is lost. Key bindings and the
  // game's controls read the key table.
  std::string typedText;
  uint8_t keyTable[kKeyCodes] = {};
  uint8_t previousKeyTable[kKeyCodes] = {};
  plat::input::MouseState mouseState = {};
  plat::input::MouseState previousMouseState = {};
  plat::input::JoystickState previousJoystickState = {};
  plat::input::JoystickState joystickState = {};
  std::unique_ptr<plat::input::Input> dxInput;
  std::unique_ptr<plat::input::Device> keyboardDevice;
  std::unique_ptr<plat::input::Device> mouseDevice;
  std::unique_ptr<plat::input::Device> joystickDevice;
  std::string keyNames[kKeyCodes];
  bool bClamp = true;
  float clampRect[4] = {};  // minimum x, minimum y, maximum x, maximum y
  double sensitivity = 1.0;
  // Logical pixels of the field from its bottom-left corner, y up; z gathers the wheel.
  float pointerPos[3] = {};
  float pointerDelta[3] = {};
  bool bJoystickCodes = true;
  // In a window: give the mouse back to the system when the pointer leaves the field.
  bool bWindowedAutoRelease = false;

 private:
  static bool inRange(int code) { return code >= 0 && code < kKeyCodes; }
  static bool enumerateCallback(const plat::input::JoystickInstance& instance, void* context);
  void pollKeyboard();
  void pollMouse();
  void pollJoystick();
};
