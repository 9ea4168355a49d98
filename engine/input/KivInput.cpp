/*
 * Turns raw device reads into per-frame key, mouse and pointer state. The constructor opens the
 * devices that the configuration asks for and centres the pointer; after that one poll() a frame
 * saves the old key table, then reads keyboard, mouse and joystick in turn. Joystick directions
 * and buttons go into the same table as the keys, so the query methods need no knowledge of the
 * device. "Newly pressed" and "clicked" compare the current state with the copy taken just before
 * the read, so a second poll in one frame would lose presses. Failed reads reacquire the device
 * and leave the next poll to try again.
 */
#include "engine/input/KivInput.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Config.h"
#include "engine/core/DisplayField.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "platform/App.h"

KIV_REGISTER_CLASS(KivInput, KivInput, Plain, nullptr);

namespace {

using plat::input::Axis;
using plat::input::Kind;

// The foreground flag ties input to the window being in front, so reads can fail after a switch to
// another program; the poll methods answer that by acquiring again.
constexpr uint32_t kForegroundShared = plat::input::kForeground | plat::input::kNonExclusive;
constexpr uint32_t kForegroundExclusive = plat::input::kForeground | plat::input::kExclusive;

}  // namespace

KivInput::KivInput() {
  KIV_LOG("Starting...");
  // The registered class name doubles as the configuration section; each setting has a default for
  // when it is absent.
  const std::string section = classRecord.name;
  bTrackKeyboard = Config::readBool(section, "bTrackKeyboard", true);
  bTrackMouse = Config::readBool(section, "bTrackMouse", true);
  bTrackJoystick = Config::readBool(section, "bTrackJoystick", true);
  double joystickDeadZone = Config::readReal(section, "joystickDeadZone", 0.2);

  KIV_CHECK(
      plat::input::createInput(&dxInput),
      "DirectInputCreateEx(FASTINSTANCE, DIRECTINPUT_VERSION, IID_IDirectInput7, (LPVOID*)&dxInput, NULL)");
  plat::Window* window = plat::mainWindow();

  if (bTrackKeyboard) {
    KIV_LOG("Grabbing keyboard.");
    KIV_CHECK(
        dxInput->createDevice(Kind::Keyboard, 0, &keyboardDevice),
        "dxInput->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice7, (LPVOID*)&keyboardDevice, NULL)");
    KIV_CHECK(keyboardDevice->setDataFormat(Kind::Keyboard),
              "keyboardDevice->SetDataFormat(&c_dfDIKeyboard)");
    KIV_CHECK(keyboardDevice->setCooperativeLevel(window, kForegroundShared),
              "keyboardDevice->SetCooperativeLevel(FASTWINDOWHANDLE,DISCL_FOREGROUND | DISCL_NONEXCLUSIVE)");
  }

  if (bTrackMouse) {
    KIV_LOG("Grabbing mouse.");
    KIV_CHECK(dxInput->createDevice(Kind::Mouse, 0, &mouseDevice),
              "dxInput->CreateDeviceEx(GUID_SysMouse, IID_IDirectInputDevice7, (LPVOID*)&mouseDevice, NULL)");
    KIV_CHECK(mouseDevice->setDataFormat(Kind::Mouse), "mouseDevice->SetDataFormat(&c_dfDIMouse)");
    KIV_CHECK(mouseDevice->setCooperativeLevel(window, kForegroundExclusive),
              "mouseDevice->SetCooperativeLevel(FASTWINDOWHANDLE,DISCL_FOREGROUND | DISCL_EXCLUSIVE)");
  }

  if (bTrackJoystick) {
    // The callback fills joystickDevice through the `this` passed as context, so a null pointer
    // afterwards means that no joystick was attached, and poll() then skips the joystick.
    KIV_CHECK(
        dxInput->enumJoysticks(&KivInput::enumerateCallback, this),
        "dxInput->EnumDevices(DIDEVTYPE_JOYSTICK, KivInput::enumerateCallback, this, DIEDFL_ATTACHEDONLY)");
    if (joystickDevice) {
      KIV_LOG("Grabbing joystick.");
      KIV_CHECK(joystickDevice->setDataFormat(Kind::Joystick),
                "joystickDevice->SetDataFormat(&c_dfDIJoystick)");
      KIV_CHECK(
          joystickDevice->setCooperativeLevel(window, kForegroundShared),
          "joystickDevice->SetCooperativeLevel(FASTWINDOWHANDLE, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE)");
      const char* range = "joystickDevice->SetProperty(DIPROP_RANGE, &diprg.diph)";
      // A range symmetric about zero lets pollJoystick read the direction from the sign of the
      // axis.
      KIV_CHECK(joystickDevice->setRange(plat::input::kAxisX, -1000, 1000), range);
      KIV_CHECK(joystickDevice->setRange(plat::input::kAxisY, -1000, 1000), range);
      const char* deadZone = "joystickDevice->SetProperty(DIPROP_DEADZONE, &dipdz.diph)";
      // The dead zone is configured as a fraction but set in ten-thousandths of the axis range:
      // the default 0.2 becomes 2000. Inside it the axis reads as centred, so a slightly loose
      // stick presses no direction code.
      auto zone = static_cast<uint32_t>(joystickDeadZone * 10000);
      KIV_CHECK(joystickDevice->setDeadZone(plat::input::kAxisX, zone), deadZone);
      KIV_CHECK(joystickDevice->setDeadZone(plat::input::kAxisY, zone), deadZone);
    } else {
      KIV_LOG("Did not find any joysticks.");
    }
  }

  DisplayField d = displayField();
  // The pointer starts at the centre and may move over the whole field: with a field of 640 by 480
  // it starts at (320, 240), and clampRect is (0, 0, 640, 480).
  pointerPos[0] = d.fovWidth / 2;
  pointerPos[1] = d.fovHeight / 2;
  pointerPos[2] = 0;
  clampRect[0] = 0;
  clampRect[1] = 0;
  clampRect[2] = d.fovWidth;
  clampRect[3] = d.fovHeight;
  KIV_LOG("Started.");
}

KivInput::~KivInput() {
  if (dxInput) {
    // Devices are unacquired and released before the input object that created them. The loop
    // takes addresses of the owning pointers so that it can reset them, and skips the unacquire
    // for devices that were not opened.
    for (auto* device : {&keyboardDevice, &mouseDevice, &joystickDevice}) {
      if (*device) (*device)->unacquire();
      device->reset();
    }
    dxInput.reset();
  }
}

bool KivInput::enumerateCallback(const plat::input::JoystickInstance& instance, void* context) {
  auto* u = static_cast<KivInput*>(context);
  KIV_CHECK(u->dxInput->createDevice(Kind::Joystick, instance.index, &u->joystickDevice),
            "u->dxInput->CreateDeviceEx( devInstance->guidInstance, IID_IDirectInputDevice7, "
            "(LPVOID*)&u->joystickDevice, NULL )");
  KIV_LOG("Using joystick: %s (%s)", instance.instanceName.c_str(), instance.productName.c_str());
  // False ends the enumeration, so the first joystick found is the one used and no later one
  // replaces it.
  return false;
}

void KivInput::poll() {
  // The previous table is taken every frame, so that joystick codes are newly pressed for one
  // frame even when the keyboard is not tracked.
  std::memcpy(previousKeyTable, keyTable, sizeof keyTable);
  // Typed text lasts for one poll, so a reader has to take it before the next.
  typedText.clear();
  if (bTrackKeyboard) pollKeyboard();
  if (bTrackMouse && !bMouseReleased) pollMouse();
  if (bTrackJoystick && joystickDevice) pollJoystick();
}

// On a failed read the table keeps its last contents. As poll() has just copied these to
// previousKeyTable, held keys stay down but none counts as newly pressed. Typed text is taken from
// the platform in either case and dropped on failure.
void KivInput::pollKeyboard() {
  plat::input::KeyboardState state;
  const bool read = !plat::failed(keyboardDevice->getState(sizeof state, &state));
  // Text typed while the keyboard could not be read is no press of this frame either.
  std::string typed = plat::input::takeTypedText();
  if (!read) {
    keyboardDevice->acquire();
    return;
  }
  std::memcpy(keyTable, state.key, sizeof state.key);
  typedText = std::move(typed);
}

void KivInput::pollMouse() {
  previousMouseState = mouseState;
  if (plat::failed(mouseDevice->getState(sizeof mouseState, &mouseState))) {
    // The buttons stay as last read; a read that failed moved nothing, so the pointer does not
    // drift by the last counts while the window is in the background.
    mouseState.x = mouseState.y = mouseState.z = 0;
    mouseDevice->acquire();
  }
  pointerDelta[0] = static_cast<float>(sensitivity * mouseState.x);
  // Mouse counts grow downwards while the field's y grows upwards, hence the sign: at sensitivity
  // 1, a count of 5 down moves the pointer by -5.
  pointerDelta[1] = static_cast<float>(-(sensitivity * mouseState.y));
  pointerDelta[2] = static_cast<float>(sensitivity * mouseState.z);
  for (int i = 0; i < 3; ++i) pointerPos[i] += pointerDelta[i];
  // With clamping off the automatic release below is skipped too, since it depends on the same
  // rectangle.
  if (!bClamp) return;
  bool outside = pointerPos[0] < clampRect[0] || pointerPos[0] > clampRect[2] ||
                 pointerPos[1] < clampRect[1] || pointerPos[1] > clampRect[3];
  // The release has to come before the clamp: setMouseCaptured places the system cursor from
  // pointerPos, so a pointer at x 645 in a field 640 wide comes out beyond the edge instead of on
  // it. The clamp then brings the logical pointer back to 640.
  if (!displayField().fullScreen && bWindowedAutoRelease && outside) setMouseCaptured(false, 0, 0, 0);
  pointerPos[0] = std::clamp(pointerPos[0], clampRect[0], clampRect[2]);
  pointerPos[1] = std::clamp(pointerPos[1], clampRect[1], clampRect[3]);
}

void KivInput::pollJoystick() {
  previousJoystickState = joystickState;
  // Some joysticks deliver no events by themselves and have to be polled before their state is
  // read.
  joystickDevice->poll();
  if (plat::failed(joystickDevice->getState(sizeof joystickState, &joystickState))) joystickDevice->acquire();
  if (!bJoystickCodes) return;
  // Negative y is up. The value 0x80 is the bit that isKeyDown tests, and the button bytes copied
  // below use the same bit, so the directions and buttons need no special handling in the queries.
  keyTable[kJoyUp] = joystickState.y < 0 ? 0x80 : 0;
  keyTable[kJoyDown] = joystickState.y > 0 ? 0x80 : 0;
  keyTable[kJoyLeft] = joystickState.x < 0 ? 0x80 : 0;
  keyTable[kJoyRight] = joystickState.x > 0 ? 0x80 : 0;
  std::memcpy(keyTable + kJoyButton0, joystickState.button, sizeof joystickState.button);
}

int KivInput::getNewKeyPress() const {
  for (int code = 0; code < kKeyCodes; ++code)
    if (isKeyNewlyPressed(code)) return code;
  // Code 0 means none, so a caller can test the result directly.
  return 0;
}

char KivInput::keyToChar(int code) const {
  // Joystick codes start at 256 and have no character; code 0 is no key.
  if (code <= 0 || code >= 256) return 0;
  // 42 and 54 are the scan codes of the left and right Shift keys.
  return plat::input::keyToChar(code, isKeyDown(42) || isKeyDown(54));
}

bool KivInput::isMouseClicked() const {
  for (int i = 0; i < 4; ++i)
    if ((mouseState.button[i] & 0x80) && !(previousMouseState.button[i] & 0x80)) return true;
  return false;
}

void KivInput::setMouseCaptured(bool capture, float x, float y, float z) {
  // Nothing happens without a mouse device or when the mouse is already in the wanted state, so
  // repeated calls do not move the pointer or the system cursor.
  if (!mouseDevice || capture == !bMouseReleased) return;
  DisplayField d = displayField();
  if (capture) {
    mouseDevice->acquire();
    std::fill(pointerDelta, pointerDelta + 3, 0.0f);
    bMouseReleased = false;
    if (x != 0 || y != 0 || z != 0) {
      pointerPos[0] = x * d.fovWidth / d.screenWidth;
      // Client points count y from the top, the field from the bottom. With a screen height of 600
      // and a field height of 480, a click at y 150 gives (600 - 150) * 480 / 600 = 360. The
      // release below does the inverse and turns 360 back into 150.
      pointerPos[1] = (d.screenHeight - y) * d.fovHeight / d.screenHeight;
      pointerPos[2] = 0;
    }
    return;
  }
  mouseDevice->unacquire();
  // The delta is cleared because poll() skips the mouse while it is released, and the last
  // movement would otherwise stay readable.
  std::fill(pointerDelta, pointerDelta + 3, 0.0f);
  bMouseReleased = true;
  float sx = pointerPos[0] * d.screenWidth / d.fovWidth;
  float sy = pointerPos[1] * d.screenHeight / d.fovHeight;
  plat::input::warpCursor(plat::mainWindow(), static_cast<int>(sx), static_cast<int>(d.screenHeight - sy));
}

// Overwrites all names, so it has to run before the setKeyName calls of a language. With the word
// "Key", code 57 becomes "Key-57" until it gets a name of its own.
void KivInput::setUnknownKeyNames(const std::string& unknownWord) {
  for (int code = 0; code < kKeyCodes; ++code)
    keyNames[code] = Kiv::format("%s-%d", unknownWord.c_str(), code);
  keyNames[0].clear();
}

void KivInput::setKeyName(int code, const std::string& name) {
  KIV_ASSERT_AS(inRange(code), "code>=0 && code<312");
  keyNames[code] = name;
}

// Returns a reference into the table, so the text changes when the language is set again; copy it
// to keep it.
const std::string& KivInput::getKeyName(int code) const {
  KIV_ASSERT_AS(inRange(code), "code>=0 && code<312");
  return keyNames[code];
}
