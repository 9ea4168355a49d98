/*
 * Keeps one picture of the keyboard and mouse, built from SDL events, and serves it through device
 * objects that must be acquired before they can be read. Events reach onEvent, either from the
 * queue drain here or from outside, and it updates `shared`; the keyboard and mouse devices copy
 * from there, while joysticks ask SDL directly. A device is given its format, then acquired, then
 * read. A focus loss clears the held state and raises a counter, by which each acquired device
 * finds at its next check that it must be acquired again. Nothing here takes a lock.
 */
#include "platform/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/App.h"
#include "platform/InputEvents.h"
#include "platform/Sys.h"

namespace plat::input {

namespace {

// SDL scancode -> scan code. Keys with no scan code of their own stay out.
struct ScanRow {
  int sdl;
  int scan;
};
// Searched from the top by scanCodeOfSdlScancode. Scan codes must stay within 1 to 255: they index
// shared.keys, and 0 stands for no match. Several SDL keys may share a code, as both Enter-like
// spellings of keypad equals share 141, and then releasing one clears the entry for both.
constexpr ScanRow kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LANG5, 41},  // Zenkaku/Hankaku sits where the grave accent is
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},  // the same key on ISO boards
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112},  // Katakana/Hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 115},  // Ro, and the Brazilian /? key
    {SDL_SCANCODE_INTERNATIONAL4, 121},  // Henkan
    {SDL_SCANCODE_INTERNATIONAL5, 123},  // Muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 125},  // Yen
    {SDL_SCANCODE_KP_COMMA, 126},        // the Brazilian keypad's full stop
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_KP_EQUALSAS400, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_STOP, 149},
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_MUTE, 160},
    {SDL_SCANCODE_AUDIOMUTE, 160},
    {SDL_SCANCODE_CALCULATOR, 161},
    {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_WWW, 178},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_SYSREQ, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222},
    {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229},
    {SDL_SCANCODE_AC_BOOKMARKS, 230},
    {SDL_SCANCODE_AC_REFRESH, 231},
    {SDL_SCANCODE_AC_STOP, 232},
    {SDL_SCANCODE_AC_FORWARD, 233},
    {SDL_SCANCODE_AC_BACK, 234},
    {SDL_SCANCODE_COMPUTER, 235},
    {SDL_SCANCODE_MAIL, 236},
    {SDL_SCANCODE_MEDIASELECT, 237},
};

// Scan code -> character on a US keyboard, without and with Shift. Keypad keys other than the
// operators translate to navigation keys and give none; so do codes 128 and up.
struct CharRow {
  uint8_t scan;
  char plain, shifted;
};
// The numbers 27, 8, 9 and 13 are the control characters for Escape, Backspace, Tab and Return,
// the same with and without Shift. keyToChar takes the first row that matches.
constexpr CharRow kChars[] = {
    {1, 27, 27},    {2, '1', '!'},   {3, '2', '@'},   {4, '3', '#'},  {5, '4', '$'},   {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},   {10, '9', '('}, {11, '0', ')'},  {12, '-', '_'},
    {13, '=', '+'}, {14, 8, 8},      {15, 9, 9},      {16, 'q', 'Q'}, {17, 'w', 'W'},  {18, 'e', 'E'},
    {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'},  {22, 'u', 'U'}, {23, 'i', 'I'},  {24, 'o', 'O'},
    {25, 'p', 'P'}, {26, '[', '{'},  {27, ']', '}'},  {28, 13, 13},   {30, 'a', 'A'},  {31, 's', 'S'},
    {32, 'd', 'D'}, {33, 'f', 'F'},  {34, 'g', 'G'},  {35, 'h', 'H'}, {36, 'j', 'J'},  {37, 'k', 'K'},
    {38, 'l', 'L'}, {39, ';', ':'},  {40, '\'', '"'}, {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'},
    {45, 'x', 'X'}, {46, 'c', 'C'},  {47, 'v', 'V'},  {48, 'b', 'B'}, {49, 'n', 'N'},  {50, 'm', 'M'},
    {51, ',', '<'}, {52, '.', '>'},  {53, '/', '?'},  {55, '*', '*'}, {57, ' ', ' '},  {74, '-', '-'},
    {78, '+', '+'}, {86, '\\', '|'},
};

// What the devices read: the keyboard and the mouse as the events left them.
struct Shared {
  // Indexed by scan code; 0x80 while the key is held and 0 when it is up. The buttons use the same
  // two values.
  uint8_t keys[256] = {};
  uint8_t buttons[4] = {};
  int32_t dx = 0, dy = 0, dz = 0;  // counts gathered while the mouse is acquired
  bool mouseAcquired = false;
  // Only counts up while an Input is in use. Devices compare it with the value they noted at
  // acquisition, so even a loss followed by a quick return of the focus is noticed.
  uint64_t focusLosses = 0;
  std::string typed;  // Windows-1252, for takeTypedText
} shared;

void addTyped(const std::string& text) {
  // The buffer holds at most kTypedTextBytes, and what does not fit is dropped. The min keeps the
  // unsigned subtraction from wrapping round.
  shared.typed += text.substr(0, kTypedTextBytes - std::min(shared.typed.size(), kTypedTextBytes));
}

// No main window counts as being in front, so devices can still be acquired and read without one.
bool inFront() {
  Window* w = mainWindow();
  return w == nullptr || w->isForeground();
}

SDL_Window* sdlWindow() {
  Window* w = mainWindow();
  return w != nullptr ? static_cast<SDL_Window*>(w->nativeHandle()) : nullptr;
}

// SDL numbers the middle button before the right one, while the state array has right at 1 and
// middle at 2. Buttons past the fourth give -1, which onEvent ignores.
int buttonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    default:
      return -1;
  }
}

// Without a window no message loop takes the events (a test pushes them): the devices take them
// from the queue themselves. With one, the loop hands every event over and handles the rest; but
// frames also run inside one turn of the loop (the loading at start-up), so the keyboard's events
// are taken here as well, as a device read would. The mouse's stay: a click is the loop's.
void drainQueuedEvents() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event events[64];
  int n;
  if (sdlWindow() != nullptr) {
    // SDL_PeepEvents does not collect input from the system by itself, so the queue is filled
    // first. The loop then takes batches of up to 64 until none of these types is left.
    SDL_PumpEvents();
    // The text events with the keys, so a box never sees a press without its character.
    while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT)) > 0)
      for (int i = 0; i < n; ++i) detail::onEvent(events[i]);
    return;
  }
  // This range of event types runs from the keys through text to the mouse wheel. There is no pump
  // here: only events already in the queue are taken.
  while ((n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL)) > 0)
    for (int i = 0; i < n; ++i) detail::onEvent(events[i]);
  // Joysticks are read directly; their events would only pile up.
  SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
}

// Holds the acquisition rules the three kinds of device share. A subclass supplies read, which
// getState calls only after checkAcquired has passed, and may use onAcquired and onReleased to
// switch things on and off with the acquisition.
class BasicDevice : public Device {
 public:
  explicit BasicDevice(Kind kind) : kind_(kind) {}

  Result setDataFormat(Kind format) override {
    if (format != kind_) return kErrInvalidParams;
    formatSet_ = true;
    return kOk;
  }
  Result setCooperativeLevel(Window*, uint32_t flags) override {
    bool exclusive = (flags & kExclusive) != 0, nonExclusive = (flags & kNonExclusive) != 0;
    bool foreground = (flags & kForeground) != 0, background = (flags & kBackground) != 0;
    // Exactly one flag of each pair must be given; both or neither is refused. Only the choice of
    // exclusive is stored, and only the mouse acts on it.
    if (exclusive == nonExclusive || foreground == background) return kErrInvalidParams;
    exclusive_ = exclusive;
    return kOk;
  }
  // Devices without adjustable axes refuse both settings; Joystick overrides them.
  Result setRange(Axis, int32_t, int32_t) override { return kErrInvalidParams; }
  Result setDeadZone(Axis, uint32_t) override { return kErrInvalidParams; }

  Result acquire() override {
    if (!formatSet_) return kErrInvalidParams;
    if (!inFront()) return kErrOtherAppHasPrio;
    // Acquiring twice changes nothing: the noted epoch stays the old one, so a focus loss in
    // between is still reported by the next check.
    if (!acquired_) {
      acquired_ = true;
      epoch_ = shared.focusLosses;
      onAcquired();
    }
    return kOk;
  }
  Result unacquire() override {
    if (acquired_) {
      acquired_ = false;
      onReleased();
    }
    return kOk;
  }
  Result poll() override { return checkAcquired(); }

  Result getState(size_t size, void* state) override {
    // Events are taken before the check, so a refused read also empties the queue and keeps the
    // shared state current.
    drainQueuedEvents();
    Result r = checkAcquired();
    if (failed(r)) return r;
    return read(size, state);
  }

 protected:
  virtual void onAcquired() {}
  virtual void onReleased() {}
  virtual Result read(size_t size, void* state) = 0;

  // A focus loss since the acquisition, or the window behind another, takes the device away.
  Result checkAcquired() {
    // A loss is reported once as kErrInputLost, which also releases the device; after that the
    // answer is kErrNotAcquired until acquire succeeds.
    if (!acquired_) return kErrNotAcquired;
    if (epoch_ != shared.focusLosses || !inFront()) {
      acquired_ = false;
      onReleased();
      return kErrInputLost;
    }
    return kOk;
  }

  Kind kind_;
  bool formatSet_ = false;
  bool exclusive_ = false;
  bool acquired_ = false;
  // The value of shared.focusLosses when the device was last acquired.
  uint64_t epoch_ = 0;
};

class Keyboard : public BasicDevice {
 public:
  Keyboard() : BasicDevice(Kind::Keyboard) {}

 private:
  Result read(size_t size, void* state) override {
    // The copy writes the whole key array into the caller's memory, so any other size is refused
    // first.
    if (size != sizeof(KeyboardState)) return kErrInvalidParams;
    std::memcpy(state, shared.keys, sizeof shared.keys);
    return kOk;
  }
};

class Mouse : public BasicDevice {
 public:
  Mouse() : BasicDevice(Kind::Mouse) {}
  ~Mouse() override {
    // By the time the base destructor runs, virtual calls no longer reach Mouse, so the release
    // happens here. Without it relative mouse mode and the gathering of movement would outlive the
    // device.
    if (acquired_) Mouse::onReleased();
  }

 private:
  void onAcquired() override {
    // Starts from zero, so movement left over from an earlier acquisition is not reported as new.
    shared.dx = shared.dy = shared.dz = 0;
    shared.mouseAcquired = true;
    // Relative mode hides the cursor and keeps movement coming when it would have stopped at the
    // window's edge.
    if (exclusive_ && sdlWindow() != nullptr) SDL_SetRelativeMouseMode(SDL_TRUE);
  }
  void onReleased() override {
    shared.mouseAcquired = false;
    if (exclusive_ && sdlWindow() != nullptr) SDL_SetRelativeMouseMode(SDL_FALSE);
  }
  Result read(size_t size, void* state) override {
    if (size != sizeof(MouseState)) return kErrInvalidParams;
    MouseState s{shared.dx, shared.dy, shared.dz, {}};
    std::memcpy(s.button, shared.buttons, sizeof s.button);
    // Movement is what has gathered since the last read, so it is cleared once copied. Buttons are
    // a current state and stay.
    shared.dx = shared.dy = shared.dz = 0;
    std::memcpy(state, &s, sizeof s);
    return kOk;
  }
};

class Joystick : public BasicDevice {
 public:
  // Takes over the open SDL handle and closes it on destruction. The device should therefore go
  // before the SdlInput that opened it, whose destructor shuts the joystick subsystem down.
  explicit Joystick(SDL_Joystick* j) : BasicDevice(Kind::Joystick), joystick_(j) {}
  ~Joystick() override { SDL_JoystickClose(joystick_); }

  Result setRange(Axis axis, int32_t minimum, int32_t maximum) override {
    // Only the first two axes can be configured. The minimum must lie below the maximum, so scale
    // never gets an empty or reversed range.
    if (axis < 0 || axis > 1 || minimum >= maximum) return kErrInvalidParams;
    axes_[axis].minimum = minimum;
    axes_[axis].maximum = maximum;
    return kOk;
  }
  Result setDeadZone(Axis axis, uint32_t tenThousandths) override {
    if (axis < 0 || axis > 1 || tenThousandths > 10000) return kErrInvalidParams;
    axes_[axis].deadZone = tenThousandths;
    return kOk;
  }
  Result poll() override {
    // Refreshes the values that read later takes from SDL. An unacquired or lost device gets its
    // error back and nothing is refreshed.
    Result r = checkAcquired();
    if (!failed(r)) SDL_JoystickUpdate();
    return r;
  }

 private:
  struct AxisSetup {
    int32_t minimum = 0, maximum = 65535;
    uint32_t deadZone = 0;
  };

  // A raw axis onto the configured range; inside the dead zone it reads the centre, and the
  // rest of the travel is spread over the whole range.
  static int32_t scale(Sint16 raw, const AxisSetup& a) {
    // The clamp is for -32768, which would fall just below -1. For example, with a range of -1000
    // to 1000 and a dead zone of 1000 (a tenth), raw 16384 gives f = 0.5, then g = 0.4 / 0.9 =
    // 0.444, and the result is 444.
    double f = std::clamp(raw / 32767.0, -1.0, 1.0);
    double dz = a.deadZone / 10000.0;
    double centre = (a.minimum + a.maximum) / 2.0, half = (a.maximum - a.minimum) / 2.0;
    // A dead zone of 10000 makes dz 1, and every position ends here, before the division by 1 - dz
    // could be one by zero.
    if (std::fabs(f) <= dz) return static_cast<int32_t>(std::lround(centre));
    double g = (std::fabs(f) - dz) / (1.0 - dz);
    return static_cast<int32_t>(std::lround(centre + std::copysign(g, f) * half));
  }

  Result read(size_t size, void* state) override {
    if (size != sizeof(JoystickState)) return kErrInvalidParams;
    JoystickState s{};
    const AxisSetup plain;
    int32_t* axes[6] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz};
    int axisCount = SDL_JoystickNumAxes(joystick_);
    for (int i = 0; i < 6; ++i) {
      // An axis the joystick lacks reads as raw 0, the centre: 32768 on the default range, since
      // 32767.5 rounds up. Axes from the third on use the default set-up.
      Sint16 raw = i < axisCount ? SDL_JoystickGetAxis(joystick_, i) : 0;
      *axes[i] = scale(raw, i < 2 ? axes_[i] : plain);
    }
    for (int i = 0; i < 2; ++i) s.slider[i] = scale(0, plain);
    int hats = SDL_JoystickNumHats(joystick_);
    // A missing hat gives the same value as a centred one.
    for (int i = 0; i < 4; ++i) s.pov[i] = i < hats ? povOf(SDL_JoystickGetHat(joystick_, i)) : 0xFFFFFFFFu;
    // Buttons past the 32nd are ignored, and those the joystick lacks stay 0 from the
    // initialisation of `s`.
    int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i) s.button[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    std::memcpy(state, &s, sizeof s);
    return kOk;
  }

  // Directions are in hundredths of a degree, clockwise from up, so right is 9000. A centred hat
  // has no angle and gives 0xFFFFFFFF.
  static uint32_t povOf(Uint8 hat) {
    switch (hat) {
      case SDL_HAT_UP:
        return 0;
      case SDL_HAT_RIGHTUP:
        return 4500;
      case SDL_HAT_RIGHT:
        return 9000;
      case SDL_HAT_RIGHTDOWN:
        return 13500;
      case SDL_HAT_DOWN:
        return 18000;
      case SDL_HAT_LEFTDOWN:
        return 22500;
      case SDL_HAT_LEFT:
        return 27000;
      case SDL_HAT_LEFTUP:
        return 31500;
      default:
        return 0xFFFFFFFFu;
    }
  }

  SDL_Joystick* joystick_;
  AxisSetup axes_[2];
};

class SdlInput : public Input {
 public:
  ~SdlInput() override {
    // SDL counts the starts of each subsystem, so each quit here answers one start: the joysticks'
    // in enumJoysticks, if it succeeded, and the events' in createInput.
    if (joysticks_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  Result createDevice(Kind kind, int joystickIndex, std::unique_ptr<Device>* device) override {
    switch (kind) {
      case Kind::Keyboard:
        *device = std::make_unique<Keyboard>();
        return kOk;
      case Kind::Mouse:
        *device = std::make_unique<Mouse>();
        return kOk;
      case Kind::Joystick: {
        // Joysticks can be opened only after enumJoysticks has started the subsystem. The index is
        // the one its callback received.
        SDL_Joystick* j = joysticks_ ? SDL_JoystickOpen(joystickIndex) : nullptr;
        if (j == nullptr) return kErrDeviceNotReg;
        *device = std::make_unique<Joystick>(j);
        return kOk;
      }
    }
    return kErrInvalidParams;
  }

  // Starts the joystick subsystem on the first call and tries again on later ones if that failed.
  // The callback ends the listing early by returning false.
  Result enumJoysticks(EnumCallback callback, void* context) override {
    // A machine whose joystick support cannot start simply has no joysticks.
    if (!joysticks_) joysticks_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!joysticks_) return kOk;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_JoystickNameForIndex(i);
      JoystickInstance instance{i, name != nullptr ? name : "Joystick", name != nullptr ? name : "Joystick"};
      if (!callback(instance, context)) break;
    }
    return kOk;
  }

 private:
  bool joysticks_ = false;
};

}  // namespace

Result createInput(std::unique_ptr<Input>* input) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return kErrGeneric;
  // This also resets the focus counter and the mouse's acquired flag, so devices should be created
  // and acquired after this call, not before it.
  shared = Shared{};  // nothing is held before the first event
  *input = std::make_unique<SdlInput>();
  return kOk;
}

int scanCodeOfSdlScancode(int sdlScancode) {
  for (const ScanRow& row : kScanCodes)
    if (row.sdl == sdlScancode) return row.scan;
  return 0;
}

char keyToChar(int scanCode, bool shift) {
  for (const CharRow& row : kChars)
    if (row.scan == scanCode) return shift ? row.shifted : row.plain;
  return 0;
}

// The window argument is not used: the cursor moves within the main window, and without one
// nothing happens.
void warpCursor(Window*, int x, int y) {
  if (SDL_Window* w = sdlWindow()) SDL_WarpMouseInWindow(w, x, y);
}

void setScriptedKey(int scanCode, bool down) {
  // 0 means no key and the array ends at 255. A scripted key shares its entry with the real one,
  // so whichever changes it last wins until a focus loss clears it.
  if (scanCode <= 0 || scanCode > 255) return;
  shared.keys[scanCode] = down ? 0x80 : 0;
}

std::string takeTypedText() {
  // Draining first brings in text still waiting in the queue. The swap then hands over the buffer
  // and leaves it empty, so each character is delivered once.
  drainQueuedEvents();
  std::string text;
  text.swap(shared.typed);
  return text;
}

namespace detail {

void onEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int scan = scanCodeOfSdlScancode(e.key.keysym.scancode);
      // A key without a scan code leaves the array alone, but may still add to the typed text
      // below.
      if (scan != 0) shared.keys[scan] = e.type == SDL_KEYDOWN ? 0x80 : 0;
      // The editing keys type no text of their own: they go in line with it.
      const SDL_Scancode key = e.key.keysym.scancode;
      // SDL repeats the key-down event while a key is held, so holding Backspace adds one
      // character for each repeat.
      if (e.type == SDL_KEYDOWN && key == SDL_SCANCODE_BACKSPACE) addTyped("\b");
      if (e.type == SDL_KEYDOWN && (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER))
        addTyped("\r");
      break;
    }
    case SDL_TEXTINPUT:
      addTyped(sys::utf8To1252(e.text.text, 0));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int i = buttonIndex(e.button.button);
      if (i >= 0) shared.buttons[i] = e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
      break;
    }
    case SDL_MOUSEMOTION:
      // Movement outside an acquisition is dropped, while buttons are followed all the time.
      if (shared.mouseAcquired) {
        shared.dx += e.motion.xrel;
        shared.dy += e.motion.yrel;
      }
      break;
    case SDL_MOUSEWHEEL:
      if (shared.mouseAcquired) {
        int32_t steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        // One wheel notch counts as 120, so two notches away from the user add 240. A flipped
        // wheel reports the opposite sign, which is turned back first.
        shared.dz += steps * 120;
      }
      break;
    default:
      break;
  }
}

void onFocusLost() {
  // The key and button releases may go to another window, so anything held is cleared here or it
  // would seem stuck. Clearing mouseAcquired stops the gathering at once, before the mouse device
  // notices the raised counter; acquiring it again restores both that and, if exclusive, relative
  // mode.
  ++shared.focusLosses;
  shared.typed.clear();
  shared.mouseAcquired = false;
  std::memset(shared.keys, 0, sizeof shared.keys);
  std::memset(shared.buttons, 0, sizeof shared.buttons);
  if (sdlWindow() != nullptr) SDL_SetRelativeMouseMode(SDL_FALSE);
}

}  // namespace detail

}  // namespace plat::input
