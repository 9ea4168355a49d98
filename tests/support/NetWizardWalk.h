// The network wizard as a player goes through it in the real game, from the game mode page with a
// network game chosen: Next opens it, its connection test runs to its end, the speed test, the
// configuration as it stands, a place on the map and Finish, which returns to the game mode page.
#pragma once

#include <functional>
#include <string>

class GameWindow;

// The connection test ends with the line given ("> Done." when a web host answered, "> Failed."
// when none did); `afterTest` may look at each attempt's end. This machine may be too busy for
// the speed test's 20 frames a second: a failed one is cancelled and the wizard run again from
// the game mode page, as a player would, up to a few times. Failures are gtest's fatal ones.
void throughTheNetWizard(GameWindow& window, const std::string& folder, const std::string& testEnd,
                         const std::function<void(int attempt)>& afterTest = {});
