// The environment variables that only the tests and the soak set, each named here once with what
// it does; every read of one goes through the getters below, which refuse a name not listed (a
// fatal error). A player's game has none of them set. The soak's numbers are read as text and
// checked by the soak pilot itself, which names the bad value. Not here: PLAT_VIDEO, PLAT_AUDIO,
// PLAT_MSGBOX and PLAT_BROWSER (platform/Backend), which the platform layer reads below this one,
// and which choose back ends for any run without a player (the soak's headless copies, the
// benchmarks), not for tests alone; U3_APP_DATA_PATH, HOME and XDG_DATA_HOME (platform/Places),
// a player's own.
#pragma once

#include <string>

namespace testenv {

struct Variable {
  const char* name;
  const char* purpose;
};

inline constexpr Variable kVariables[] = {
    {"VQ4_HOLD_OPENING",
     "any value: the studio logo stands lit and the intro on its stars until Fire, a mouse button or "
     "Escape ends each, so that a test driving the window sees them however slow the machine is"},
    {"VQ4_PAUSE_DUMP", "a file: each pause that has stood its settle time writes the session's worlds there"},
    {"VQ4_SOAK", "a file: a headless copy plays a LAN game by itself and writes its state there"},
    {"VQ4_SOAK_NAME", "the soak pilot's profile name"},
    {"VQ4_SOAK_MINUTES", "the soak host's minutes of play before it pauses the game"},
    {"VQ4_SOAK_SETTLE", "the seconds a soak copy's pause stands before it writes its state"},
    {"VQ4_SOAK_LINGER", "the seconds a soak player waits for its host to leave after writing"},
    {"VQ4_SOAK_FLIGHT", "the soak ship's looping flight script"},
    {"VQ4_SOAK_LIMIT", "the minutes after which a soak copy gives up by itself"},
};

// The variable's text; empty when it is unset.
std::string text(const char* name);
// Whether it holds any text.
bool isSet(const char* name);

// The logo and the intro wait for a key (VQ4_HOLD_OPENING).
inline bool openingHeld() {
  return isSet("VQ4_HOLD_OPENING");
}

}  // namespace testenv
