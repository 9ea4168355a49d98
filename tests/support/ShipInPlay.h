// A client's ship on the server once the client is connected and the ship has come into play.
#pragma once

#include "game/core/PlayerObject.h"
#include "support/GameWorld.h"
#include "support/Session.h"

// Null when it is not in play within the time given.
inline PlayerObject* waitForShipInPlay(Session& s, Client& c, double maxSeconds = 10.0) {
  auto inPlay = [&] {
    PlayerObject* ship = s.allConnected() ? shipOf(*s.server, c.hostUID) : nullptr;
    return ship != nullptr && ship->state == PlayerObject::IN_PLAY;
  };
  return s.runUntil(inPlay, maxSeconds) ? shipOf(*s.server, c.hostUID) : nullptr;
}
