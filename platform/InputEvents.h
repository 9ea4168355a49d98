// What the message loop hands to the input area: every SDL event it takes, and each focus loss.
#pragma once

union SDL_Event;

namespace plat::input::detail {

void onEvent(const SDL_Event& event);
// Every device loses its acquisition; keys and buttons held at that moment count as released.
void onFocusLost();

}  // namespace plat::input::detail
