#include <gtest/gtest.h>

#include <string>

#include "engine/core/Config.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/screen/Context.h"
#include "platform/App.h"
#include "platform/Ini.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"
#include "support/InputEvents.h"
#include "support/TestEngine.h"

namespace {

// The engine with its window; the first poll acquires the devices, as after every start.
class KivInputTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::Window::createMain("VQ4YornInputTest", true);
    plat::test::setFocused(true);
    input = kiv->pKivInput;
    input->poll();
  }
  TestEngine engine{kWindowedConfig};  // the field shown one to one
  KivInput* input = nullptr;
};

struct KeyRow {
  SDL_Scancode sdl;
  int code;
  const char* name;
  char plain, shifted;
};

// Keys by their place on the board: what each reads as, the name its code carries and the
// character it types on a US layout.
const KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1, "ESCAPE", 27, 27},
    {SDL_SCANCODE_1, 2, "1", '1', '!'},
    {SDL_SCANCODE_0, 11, "0", '0', ')'},
    {SDL_SCANCODE_MINUS, 12, "MINUS", '-', '_'},
    {SDL_SCANCODE_BACKSPACE, 14, "BACKSPACE", 8, 8},
    {SDL_SCANCODE_TAB, 15, "TAB", 9, 9},
    {SDL_SCANCODE_Q, 16, "Q", 'q', 'Q'},
    {SDL_SCANCODE_Y, 21, "Y", 'y', 'Y'},  // the Z key of a German board: keys are read by position
    {SDL_SCANCODE_RETURN, 28, "RETURN", 13, 13},
    {SDL_SCANCODE_LCTRL, 29, "LCONTROL", 0, 0},
    {SDL_SCANCODE_A, 30, "A", 'a', 'A'},
    {SDL_SCANCODE_APOSTROPHE, 40, "APOSTROPHE", '\'', '"'},
    {SDL_SCANCODE_GRAVE, 41, "GRAVE", '`', '~'},
    {SDL_SCANCODE_BACKSLASH, 43, "BACKSLASH", '\\', '|'},
    {SDL_SCANCODE_NONUSHASH, 43, "BACKSLASH", '\\', '|'},
    {SDL_SCANCODE_Z, 44, "Z", 'z', 'Z'},
    {SDL_SCANCODE_SLASH, 53, "SLASH", '/', '?'},
    {SDL_SCANCODE_KP_MULTIPLY, 55, "MULTIPLY", '*', '*'},
    {SDL_SCANCODE_SPACE, 57, "SPACE", ' ', ' '},
    {SDL_SCANCODE_CAPSLOCK, 58, "CAPITAL", 0, 0},
    {SDL_SCANCODE_F1, 59, "F1", 0, 0},
    {SDL_SCANCODE_F9, 67, "F9", 0, 0},
    {SDL_SCANCODE_F10, 68, "F10", 0, 0},
    {SDL_SCANCODE_KP_7, 71, "NUMPAD7", 0, 0},
    {SDL_SCANCODE_KP_MINUS, 74, "SUBTRACT", '-', '-'},
    {SDL_SCANCODE_KP_PLUS, 78, "ADD", '+', '+'},
    {SDL_SCANCODE_KP_PERIOD, 83, "DECIMAL", 0, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 86, "OEM 102", '\\', '|'},
    {SDL_SCANCODE_F11, 87, "F11", 0, 0},
    {SDL_SCANCODE_F13, 100, "F13", 0, 0},
    {SDL_SCANCODE_INTERNATIONAL1, 115, "ABNT C1", 0, 0},
    {SDL_SCANCODE_INTERNATIONAL3, 125, "YEN", 0, 0},
    {SDL_SCANCODE_KP_COMMA, 126, "ABNT C2", 0, 0},
    {SDL_SCANCODE_KP_EQUALS, 141, "NUMPADEQUALS", 0, 0},
    {SDL_SCANCODE_KP_ENTER, 156, "NUMPADENTER", 0, 0},
    {SDL_SCANCODE_RCTRL, 157, "RCONTROL", 0, 0},
    {SDL_SCANCODE_AUDIOMUTE, 160, "MUTE", 0, 0},
    {SDL_SCANCODE_KP_DIVIDE, 181, "DIVIDE", 0, 0},
    {SDL_SCANCODE_PRINTSCREEN, 183, "SYSRQ", 0, 0},
    {SDL_SCANCODE_RALT, 184, "RALT", 0, 0},
    {SDL_SCANCODE_PAUSE, 197, "PAUSE", 0, 0},
    {SDL_SCANCODE_UP, 200, "UP", 0, 0},
    {SDL_SCANCODE_PAGEUP, 201, "PRIOR", 0, 0},
    {SDL_SCANCODE_LEFT, 203, "LEFT", 0, 0},
    {SDL_SCANCODE_RIGHT, 205, "RIGHT", 0, 0},
    {SDL_SCANCODE_DOWN, 208, "DOWN", 0, 0},
    {SDL_SCANCODE_DELETE, 211, "DELETE", 0, 0},
    {SDL_SCANCODE_LGUI, 219, "LWIN", 0, 0},
    {SDL_SCANCODE_APPLICATION, 221, "APPS", 0, 0},
    {SDL_SCANCODE_AC_BACK, 234, "WEBBACK", 0, 0},
    {SDL_SCANCODE_MEDIASELECT, 237, "MEDIASELECT", 0, 0},
};

}  // namespace

TEST_F(KivInputTest, KeysReadByPositionWithTheirCodesNamesAndCharacters) {
  // The language table fills the names; here it has a word for unknown keys and the rows' names.
  input->setUnknownKeyNames("UNKNOWN");
  for (const KeyRow& row : kKeys) input->setKeyName(row.code, row.name);
  for (const KeyRow& row : kKeys) {
    SCOPED_TRACE(row.name);
    pushKey(row.sdl, true);
    input->poll();
    int code = input->getNewKeyPress();
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(input->getKeyName(code), row.name);
    EXPECT_EQ(input->keyToChar(code), row.plain);
    pushKey(SDL_SCANCODE_RSHIFT, true);
    input->poll();
    EXPECT_EQ(input->keyToChar(code), row.shifted);
    pushKey(row.sdl, false);
    pushKey(SDL_SCANCODE_RSHIFT, false);
    input->poll();
    EXPECT_FALSE(input->isKeyDown(code));
  }
  // Keys without a code of their own never reach the table.
  pushKey(SDL_SCANCODE_F20, true);
  input->poll();
  EXPECT_EQ(input->getNewKeyPress(), 0);
}

TEST_F(KivInputTest, KeyNamesFollowTheLanguagesFillAndCodesOutsideTheTableAreFatal) {
  input->setUnknownKeyNames("UNBEKANNT");
  EXPECT_EQ(input->getKeyName(0), "");
  EXPECT_EQ(input->getKeyName(260), "UNBEKANNT-260");
  EXPECT_EQ(input->getKeyName(311), "UNBEKANNT-311");
  input->setKeyName(57, "LEERTASTE");
  EXPECT_EQ(input->getKeyName(57), "LEERTASTE");
  EXPECT_EQ(input->getKeyName(58), "UNBEKANNT-58");
  EXPECT_NE(fatalMessage([&] { input->setKeyName(312, "X"); }).find("Statement: code>=0 && code<312"),
            std::string::npos);
  // Codes without a character: none, joystick and mouse codes.
  EXPECT_EQ(input->keyToChar(0), 0);
  EXPECT_EQ(input->keyToChar(272), 0);
}

TEST_F(KivInputTest, AHeldKeyIsNewlyPressedInItsFirstFrameOnlyAndTheLowestCodeWins) {
  pushKey(SDL_SCANCODE_S, true);
  pushKey(SDL_SCANCODE_A, true);
  input->poll();
  EXPECT_TRUE(input->isKeyNewlyPressed(30));
  EXPECT_TRUE(input->isKeyNewlyPressed(31));
  EXPECT_EQ(input->getNewKeyPress(), 30);
  for (int frame = 0; frame < 3; ++frame) {
    input->poll();
    EXPECT_TRUE(input->isKeyDown(30));
    EXPECT_FALSE(input->isKeyNewlyPressed(30));
    EXPECT_EQ(input->getNewKeyPress(), 0);
  }
  pushKey(SDL_SCANCODE_A, false);
  input->poll();
  EXPECT_FALSE(input->isKeyDown(30));
  pushKey(SDL_SCANCODE_A, true);
  input->poll();
  EXPECT_TRUE(input->isKeyNewlyPressed(30));
  // Codes without a source and codes outside the table are never down.
  for (int code : {260, 271, 304, 311, -1, 312}) EXPECT_FALSE(input->isKeyDown(code)) << code;
}

// Presses and releases within one frame leave no trace in the key table, but every character they
// typed comes with the next poll, in order, with its case and in the game's code page; Backspace
// and Enter stand in line with them. A poll takes them once.
TEST_F(KivInputTest, EverythingTypedBetweenTwoPollsComesWithTheNextInOrder) {
  for (const char* text : {"x", "A", "b"}) {
    pushKey(SDL_SCANCODE_X, true);  // the key of each does not matter: the system's text does
    pushText(text);
    pushKey(SDL_SCANCODE_X, false);
  }
  pushKey(SDL_SCANCODE_BACKSPACE, true);
  pushKey(SDL_SCANCODE_BACKSPACE, true);  // held: the system repeats it
  pushKey(SDL_SCANCODE_BACKSPACE, false);
  pushText(
      "\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5");  // e-acute, the euro sign, and a character the code page lacks
  pushKey(SDL_SCANCODE_RETURN, true);
  pushKey(SDL_SCANCODE_RETURN, false);
  pushKey(SDL_SCANCODE_KP_ENTER, true);
  input->poll();
  EXPECT_EQ(input->typedText, "xAb\b\b\xE9\x80\r\r");
  EXPECT_FALSE(input->isKeyDown(45)) << "the X key went up within the frame";
  input->poll();
  EXPECT_EQ(input->typedText, "");
  // What waits when the focus goes is no typing of the next frames.
  pushText("lost");
  plat::test::setFocused(false);
  plat::test::setFocused(true);
  input->poll();
  input->poll();
  EXPECT_EQ(input->typedText, "");
}

TEST_F(KivInputTest, TheFramePollsInputBeforeTheRootTicks) {
  struct Root : Context {
    void tickContents(double, double) override { sawSpace = kiv->pKivInput->isKeyNewlyPressed(57); }
    bool sawSpace = false;
  } root;
  pushKey(SDL_SCANCODE_SPACE, true);
  kiv->runFrame(&root);
  EXPECT_TRUE(root.sawSpace);
}

// A scripted player's keys reach the game as a player's do: pressed once, held, released.
TEST_F(KivInputTest, AScriptedKeyIsReadLikeATypedOne) {
  plat::input::setScriptedKey(1, true);
  input->poll();
  EXPECT_TRUE(input->isKeyNewlyPressed(1));
  input->poll();
  EXPECT_TRUE(input->isKeyDown(1));
  EXPECT_FALSE(input->isKeyNewlyPressed(1));
  plat::input::setScriptedKey(1, false);
  input->poll();
  EXPECT_FALSE(input->isKeyDown(1));
  // A key event after a scripted press lets it go as well; codes outside the board do nothing.
  plat::input::setScriptedKey(57, true);
  pushKey(SDL_SCANCODE_SPACE, false);
  for (int code : {0, -1, 256}) plat::input::setScriptedKey(code, true);
  input->poll();
  EXPECT_FALSE(input->isKeyDown(57));
  EXPECT_EQ(input->getNewKeyPress(), 0);
}

TEST_F(KivInputTest, TheFirstPollAfterAFocusChangeFailsAndTheNextReads) {
  pushKey(SDL_SCANCODE_W, true);
  input->poll();
  ASSERT_TRUE(input->isKeyDown(17));

  plat::test::setFocused(false);  // the keys held go with the focus
  input->poll();                  // the devices are taken away; acquiring again fails while in the background
  input->poll();
  EXPECT_TRUE(input->isKeyDown(17));  // a failed read leaves the table as it was
  EXPECT_FALSE(input->isKeyNewlyPressed(17));

  plat::test::setFocused(true);
  pushKey(SDL_SCANCODE_E, true);
  input->poll();  // fails once and acquires
  EXPECT_FALSE(input->isKeyDown(18));
  EXPECT_TRUE(input->isKeyDown(17));
  input->poll();  // reads
  EXPECT_TRUE(input->isKeyNewlyPressed(18));
  EXPECT_FALSE(input->isKeyDown(17));
}

TEST_F(KivInputTest, TheEngineBeingInactiveStillCostsTheFirstReadAfterTheFocusIsBack) {
  pushKey(SDL_SCANCODE_R, true);
  input->poll();
  ASSERT_TRUE(input->isKeyDown(19));
  plat::test::setFocused(false);  // lost and regained between two polls: no frame ran meanwhile
  plat::test::setFocused(true);
  pushKey(SDL_SCANCODE_T, true);
  input->poll();
  EXPECT_FALSE(input->isKeyDown(20));
  input->poll();
  EXPECT_TRUE(input->isKeyDown(20));
  EXPECT_FALSE(input->isKeyDown(19));
}

TEST_F(KivInputTest, MouseCountsMoveThePointerWithinTheFieldAndButtonsClickOnce) {
  EXPECT_FLOAT_EQ(input->pointerPos[0], 400.0f);
  EXPECT_FLOAT_EQ(input->pointerPos[1], 300.0f);
  input->sensitivity = 0.5;
  pushMotion(40, 10);  // the counts run downward, the field upward
  pushWheel(1);
  input->poll();
  EXPECT_FLOAT_EQ(input->pointerDelta[0], 20.0f);
  EXPECT_FLOAT_EQ(input->pointerDelta[1], -5.0f);
  EXPECT_FLOAT_EQ(input->pointerPos[0], 420.0f);
  EXPECT_FLOAT_EQ(input->pointerPos[1], 295.0f);
  EXPECT_FLOAT_EQ(input->pointerPos[2], 60.0f);

  pushMotion(-5000, 5000);  // full screen or no pointer shown: the pointer stops at the edges
  input->poll();
  EXPECT_FLOAT_EQ(input->pointerPos[0], 0.0f);
  EXPECT_FLOAT_EQ(input->pointerPos[1], 0.0f);
  EXPECT_FALSE(input->bMouseReleased);

  pushButton(SDL_BUTTON_RIGHT, true);
  input->poll();
  EXPECT_TRUE(input->isMouseClicked());
  EXPECT_EQ(input->mouseState.button[1], 0x80);
  input->poll();
  EXPECT_FALSE(input->isMouseClicked());
  EXPECT_EQ(input->mouseState.button[1], 0x80);
  EXPECT_FLOAT_EQ(input->pointerDelta[0], 0.0f);
}

TEST_F(KivInputTest, InAWindowThePointerLeavesTheFieldAndAClickTakesItBack) {
  input->bWindowedAutoRelease = true;
  pushMotion(-450, 0);
  input->poll();
  EXPECT_TRUE(input->bMouseReleased);
  EXPECT_FLOAT_EQ(input->pointerPos[0], 0.0f);
  pushMotion(100, 0);  // a released mouse is not read: the pointer stays
  input->poll();
  EXPECT_FLOAT_EQ(input->pointerPos[0], 0.0f);

  input->setMouseCaptured(true, 200, 150, 0);  // the click's client point
  EXPECT_FALSE(input->bMouseReleased);
  EXPECT_FLOAT_EQ(input->pointerPos[0], 200.0f);
  EXPECT_FLOAT_EQ(input->pointerPos[1], 450.0f);
  input->setMouseCaptured(true, 700, 500, 0);  // captured already: the pointer stays
  EXPECT_FLOAT_EQ(input->pointerPos[0], 200.0f);
  input->poll();
  pushMotion(30, 0);
  input->poll();
  EXPECT_FLOAT_EQ(input->pointerPos[0], 230.0f);
}

TEST(KivInput, UntrackedDevicesAreNeitherCreatedNorRead) {
  TestEngine engine;
  for (const char* key : {"bTrackKeyboard", "bTrackMouse", "bTrackJoystick"})
    plat::ini::writeString("KivInput", key, "No", Config::path());
  delete kiv->pKivInput;
  kiv->pKivInput = new KivInput();
  KivInput* input = kiv->pKivInput;
  EXPECT_FALSE(input->keyboardDevice || input->mouseDevice || input->joystickDevice);
  pushKey(SDL_SCANCODE_SPACE, true);
  pushMotion(10, 10);
  input->poll();
  input->poll();
  EXPECT_FALSE(input->isKeyDown(57));
  EXPECT_FLOAT_EQ(input->pointerPos[0], 400.0f);
  std::string log = engine.readFile("VQ4Yorn.log");
  size_t second = log.rfind("KivInput::KivInput(): Starting...");
  EXPECT_EQ(log.find("Grabbing", second), std::string::npos);
  EXPECT_EQ(log.find("joystick", second), std::string::npos);
}

// A game controller of SDL's own, made before the engine starts and removed after it.
struct VirtualJoystick {
  VirtualJoystick() {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    joystick = SDL_JoystickOpen(index);
  }
  ~VirtualJoystick() {
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  void set(int axisX, int axisY, int button, bool down) {
    SDL_JoystickSetVirtualAxis(joystick, 0, static_cast<Sint16>(axisX));
    SDL_JoystickSetVirtualAxis(joystick, 1, static_cast<Sint16>(axisY));
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
  }
  int index = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST(KivInput, TheFirstJoystickGivesDirectionsOutsideItsDeadZoneAndButtons) {
  VirtualJoystick pad;
  ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
  TestEngine engine;
  KivInput* input = kiv->pKivInput;
  ASSERT_TRUE(input->joystickDevice);
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("KivInput::enumerateCallback(): Using joystick: "),
            std::string::npos);
  input->poll();  // acquires

  pad.set(-6000, 6000, 2, false);  // about 0.18 of the travel: inside the dead zone of 0.2
  input->poll();
  for (int code = KivInput::kJoyUp; code <= KivInput::kJoyRight; ++code) EXPECT_FALSE(input->isKeyDown(code));
  EXPECT_EQ(input->joystickState.x, 0);

  pad.set(-20000, 32767, 2, true);
  input->poll();
  EXPECT_TRUE(input->isKeyDown(KivInput::kJoyLeft));
  EXPECT_TRUE(input->isKeyDown(KivInput::kJoyDown));
  EXPECT_FALSE(input->isKeyDown(KivInput::kJoyRight) || input->isKeyDown(KivInput::kJoyUp));
  EXPECT_EQ(input->joystickState.y, 1000);
  EXPECT_TRUE(input->isKeyNewlyPressed(KivInput::kJoyButton0 + 2));
  EXPECT_EQ(input->getNewKeyPress(), KivInput::kJoyDown);
  input->poll();
  EXPECT_TRUE(input->isKeyDown(KivInput::kJoyButton0 + 2));
  EXPECT_FALSE(input->isKeyNewlyPressed(KivInput::kJoyButton0 + 2));
}

TEST(KivInput, WithoutAJoystickItsCodesStayUp) {
  TestEngine engine;
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("KivInput::KivInput(): Did not find any joysticks."),
            std::string::npos);
  kiv->pKivInput->poll();
  kiv->pKivInput->poll();
  for (int code = 256; code < 312; ++code) EXPECT_FALSE(kiv->pKivInput->isKeyDown(code));
}
