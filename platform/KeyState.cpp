/*
 * Tells whether a key is down by looking first at the keys held by setDown, then at SDL's live
 * keyboard state, which counts only while the main window has a native handle. An event watch also
 * notes fresh presses in a set, and isDownOrTapped takes its key out again. That watch starts with
 * the first such call made while the window exists, so earlier taps go unseen.
 */
#include "platform/KeyState.h"

#include <SDL.h>

#include <set>

#include "platform/App.h"

namespace plat::keys {

namespace {

std::set<int> heldForTests;
// Presses seen since the last query, so that a tap shorter than a frame still counts once.
std::set<SDL_Scancode> tapped;
bool watching = false;

int watchKeys(void*, SDL_Event* e) {
  if (e->type == SDL_KEYDOWN && e->key.repeat == 0) tapped.insert(e->key.keysym.scancode);
  return 1;
}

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
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  return sc != SDL_SCANCODE_UNKNOWN && state != nullptr && state[sc] != 0;
}

bool isDownOrTapped(int scanCode) {
  Window* w = mainWindow();
  if (!watching && w != nullptr && w->nativeHandle() != nullptr) {
    SDL_AddEventWatch(watchKeys, nullptr);
    watching = true;
  }
  // Taken out even while the key is held, or the same press would count again after its release.
  bool tap = tapped.erase(sdlScancode(scanCode)) != 0;
  return tap || isDown(scanCode);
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
