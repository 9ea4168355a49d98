#include "platform/KeyState.h"

#include <SDL.h>

#include <set>

#include "platform/App.h"

namespace plat::keys {

namespace {

std::set<int> heldForTests;

SDL_Scancode sdlScancode(int scanCode) {
  switch (scanCode) {
    case kF9:
      return SDL_SCANCODE_F9;
    case kRightShift:
      return SDL_SCANCODE_RSHIFT;
    default:
      return SDL_SCANCODE_UNKNOWN;
  }
}

}  // namespace

bool isDown(int scanCode) {
  if (heldForTests.count(scanCode) != 0) return true;
  Window* w = mainWindow();
  if (w == nullptr || w->nativeHandle() == nullptr) return false;
  SDL_Scancode sc = sdlScancode(scanCode);
  if (sc == SDL_SCANCODE_UNKNOWN) return false;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  return state != nullptr && state[sc] != 0;
}

namespace test {
void setDown(int scanCode, bool down) {
  if (down)
    heldForTests.insert(scanCode);
  else
    heldForTests.erase(scanCode);
}
}  // namespace test

}  // namespace plat::keys
