// A client that has no game yet, and no root: what a server's calls can find on a machine that has
// only just joined. Its role is current, as inside a body that runs everywhere, while it lives.
#pragma once

#include "engine/net/Client.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/TestEngine.h"
#include "support/WaveLog.h"

struct ClientWithoutAGame {
  TestEngine engine;
  bool loaded = (loadGameData(), true);
  Client client{NetRole::GAME_LOCAL, NetSettings{}};
  OnRole on{client};
  SharedBody body{client};
};
