// The input area: the system keyboard, the system mouse and the attached joysticks, shaped like the
// old device interface the engine was written against. Keys are read by their position on the
// keyboard (scan codes), so every layout plays the same. Devices are foreground devices: a read
// fails until the device has been acquired, acquiring needs the main window in front, and losing
// the focus takes every device away again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Result.h"

namespace plat {
class Window;
}

namespace plat::input {

// 256 bytes indexed by scan code (1 Escape, 57 Space, 200 Up arrow, ...); 0x80 when down.
struct KeyboardState {
  uint8_t key[256];
};

// Counts since the last read (the wheel in steps of 120), four buttons with bit 7 = down:
// left, right, middle, first extra button.
struct MouseState {
  int32_t x, y, z;
  uint8_t button[4];
};
static_assert(sizeof(MouseState) == 16);

// Six axes, two sliders, four hats (hundredths of a degree clockwise from up, 0xFFFFFFFF centred)
// and 32 buttons with bit 7 = down.
struct JoystickState {
  int32_t x, y, z, rx, ry, rz;
  int32_t slider[2];
  uint32_t pov[4];
  uint8_t button[32];
};
static_assert(sizeof(JoystickState) == 80);

enum class Kind { Keyboard, Mouse, Joystick };

// Cooperative levels.
enum : uint32_t { kExclusive = 1, kNonExclusive = 2, kForeground = 4, kBackground = 8 };
// Joystick axes for ranges and dead zones.
enum Axis { kAxisX = 0, kAxisY = 1 };

struct JoystickInstance {
  int index;  // the device's place in the list of attached joysticks
  std::string instanceName;
  std::string productName;
};

class Device {
 public:
  virtual ~Device() = default;
  // The state layout that reads fill: the device's own kind.
  virtual Result setDataFormat(Kind format) = 0;
  virtual Result setCooperativeLevel(Window* window, uint32_t flags) = 0;
  // Joystick axes only: the reported range and the dead zone in ten-thousandths of the range.
  virtual Result setRange(Axis axis, int32_t minimum, int32_t maximum) = 0;
  virtual Result setDeadZone(Axis axis, uint32_t tenThousandths) = 0;
  // Fails while the main window is not in front. An exclusive mouse hides the system cursor and
  // reports every motion as counts.
  virtual Result acquire() = 0;
  virtual Result unacquire() = 0;
  virtual Result poll() = 0;
  // Fills `size` bytes of the device's state; fails unless acquired (the state is untouched).
  virtual Result getState(size_t size, void* state) = 0;
};

class Input {
 public:
  virtual ~Input() = default;
  virtual Result createDevice(Kind kind, int joystickIndex, std::unique_ptr<Device>* device) = 0;
  // Offers each attached joystick in turn until the callback returns false.
  using EnumCallback = bool (*)(const JoystickInstance& instance, void* context);
  virtual Result enumJoysticks(EnumCallback callback, void* context) = 0;
};

Result createInput(std::unique_ptr<Input>* input);

// The scan code of an SDL scancode; 0 when the key has none.
int scanCodeOfSdlScancode(int sdlScancode);
// The character of a scan code on a US keyboard, with or without Shift; 0 when it has none.
char keyToChar(int scanCode, bool shift);
// Moves the system cursor to a point of the main window's client area.
void warpCursor(Window* window, int x, int y);
// Holds or releases a key by scan code as a key event would, for a scripted player; codes outside
// 1-255 do nothing. The next keyboard read shows it.
void setScriptedKey(int scanCode, bool down);

// Bytes of typed text that wait for the next take at the most; what comes beyond is dropped.
inline constexpr size_t kTypedTextBytes = 256;
// What was typed since the last take, in the order typed, in Windows-1252: the system's text events
// (the keyboard's layout, Shift and dead keys applied by the system), each press of Backspace as 8
// and of Enter as 13, auto-repeat included. A focus loss drops what waits.
std::string takeTypedText();

}  // namespace plat::input
