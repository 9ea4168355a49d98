// The screen stack for tests of the menu screens: the game's data loaded, frames on a fake clock,
// the player's pointer, clicks and typed keys as the input service would report them. Needs the
// fake clock made before the running engine (TestEngine), and both before it. Screens still
// stacked at the end are deleted when they delete themselves on being popped.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/MenuItem.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/InputState.h"

class ScreenStack {
 public:
  static constexpr double FRAME = 0.01;

  explicit ScreenStack(FakeClock& clock) : clock(clock) { kiv->timer.period = FRAME; }
  ~ScreenStack() { closeAll(); }
  ScreenStack(const ScreenStack&) = delete;
  ScreenStack& operator=(const ScreenStack&) = delete;

  // One frame of the stack; afterwards what was pressed is held, so nothing is new in the next.
  void frame() {
    ++kiv->frames;
    clock.advance(FRAME);
    kiv->timer.wait();
    stack.tickFrame(0.0, 0.0);
    holdInput();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The pointer on the point of the field for a frame, a click there in the next, and one more
  // frame with the button held, in which what the click closed is gone.
  void clickAt(float x, float y) {
    pointAt(x, y);
    frame();
    pressMouseButton();
    frame();
    frame();
  }
  void click(const MenuItem* item) { clickAt(item->position.x, item->position.y); }
  // The keys (scan codes) newly pressed in one frame, Left Shift held with them when asked; then
  // one frame with nothing pressed.
  void press(std::initializer_list<int> keys, bool shifted = false) {
    pressKeys(keys);
    if (shifted) {
      kiv->pKivInput->keyTable[42] = kiv->pKivInput->previousKeyTable[42] = 0x80;
      typeNewlyPressedKeys();
    }
    frame();
    releaseInput();
    frame();
  }
  // Text typed between two frames, all of it in one; then one frame with nothing typed.
  void type(const std::string& text) {
    releaseInput();
    typeText(text);
    frame();
    frame();
  }
  Context* top() const { return stack.top(); }
  // The screen pushed over the one beneath (pushed first when it is not stacked yet), and a frame.
  template <class T>
  T* open(Context& beneath, T* screen) {
    if (beneath.pOwner != &stack) stack.push(&beneath);
    stack.push(screen);
    frame();
    return screen;
  }
  // The screen off the stack at once, as if never stacked, and deleted when it deletes itself on
  // being popped.
  void close(Context* screen) {
    stack.BasicLink::remove(screen);
    if (stack.pLastTop == screen) stack.pLastTop = nullptr;
    if (screen->bDeleteWhenPopped) delete screen;
  }
  void closeAll() {
    while (Context* screen = stack.top()) close(screen);
  }

  FakeClock& clock;
  GameDataLoaded data;  // the pointer's picture, the fonts, the sounds and the widgets' pictures
  ContextManager stack;
};
