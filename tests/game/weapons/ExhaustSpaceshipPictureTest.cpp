// What players see of their ships' flames: under each ship a flame in its player's colour, and
// the puffs that stream down from it. Runs on the windowless device and again on OpenGL under a
// virtual X server.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/GameController.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextBlender.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"

namespace {

int red(uint32_t argb) {
  return static_cast<int>((argb >> 16) & 0xFF);
}
int blue(uint32_t argb) {
  return static_cast<int>(argb & 0xFF);
}
int brightness(uint32_t argb) {
  return red(argb) + static_cast<int>((argb >> 8) & 0xFF) + blue(argb);
}

}  // namespace

TEST(ExhaustSpaceshipPicture, EachShipsFlameBurnsInItsPlayersColourAndItsPuffsStreamDown) {
  FakeClock clock;
  TestEngine engine(kWindowedConfig);
  Session s(clock, engine, 5, LossyLink::Faults{}, 4);
  Client& first = s.addClient(Session::playerNamed("Ann"));
  Client& second = s.addClient(Session::playerNamed("Bo"));
  ASSERT_TRUE(s.runUntilInPlay(first));
  ASSERT_TRUE(s.runUntilInPlay(second));
  // The second player steers away to the right, then both hold still.
  const int right = SavedSettings::running->keyRight;
  s.beforeClientTick = [&](Client& c) { kiv->pKivInput->keyTable[right] = &c == &second ? 0x80 : 0; };
  s.run(1.0);
  s.beforeClientTick = [&](Client&) { kiv->pKivInput->keyTable[right] = 0; };
  s.run(2.5);  // the spawn rings are gone, every puff has come back

  PlayerObject* ships[2] = {shipOf(first, first.hostUID), shipOf(first, second.hostUID)};
  ASSERT_NE(ships[1], nullptr);
  ASSERT_GT(std::abs(ships[0]->position.x - ships[1]->position.x), 100.0f) << "apart";
  Picture p;
  {
    OnRole on(first);
    p = drawAlone(*rootOf(first)->getGameController()->getWorld(), 0xFF000000, [&] {
      for (PlayerObject* ship : ships) ship->render();
    });
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const float x = ships[i]->position.x, y = ships[i]->position.y;
    // Just below the hull the flame: blue for the first player, orange for the second.
    const uint32_t flame = p.at(column(x), row(y - 19.0f));
    EXPECT_GT(brightness(flame), 0x60) << Colour{flame};
    if (i == 0) {
      EXPECT_GT(blue(flame), red(flame) + 0x20) << Colour{flame};
    } else {
      EXPECT_GT(red(flame), blue(flame) + 0x20) << Colour{flame};
    }
    // Further down the puffs, along the flame's line and not beside it.
    int trail = 0, beside = 0;
    for (float dy = 26.0f; dy <= 70.0f; dy += 1.0f) {
      for (float dx = -4.0f; dx <= 4.0f; dx += 1.0f)
        trail = std::max(trail, brightness(p.at(column(x + dx), row(y - dy))));
      for (float dx : {-40.0f, 40.0f})
        beside = std::max(beside, brightness(p.at(column(x + dx), row(y - dy))));
    }
    EXPECT_GT(trail, 0x60);
    EXPECT_EQ(beside, 0);
  }
}
