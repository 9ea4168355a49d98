// The keyboard as the window sees it now, by the old keyboard's scan-code numbering, for the few
// keys the engine reads before an input service gives it a key table (F9 67, Right Shift 54).
#pragma once

namespace plat::keys {

constexpr int kF9 = 67;
constexpr int kRightShift = 54;

bool isDown(int scanCode);
// Down now, or pressed and released since the last call: a tap shorter than a frame counts once.
bool isDownOrTapped(int scanCode);

namespace test {
// The windowless back end's keys, held until released here.
void setDown(int scanCode, bool down);
}  // namespace test

}  // namespace plat::keys
