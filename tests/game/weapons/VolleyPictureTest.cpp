// What a player sees of a volley: the bolts on the client's play field, above the ship that fired
// them. Runs on the windowless device and again on OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "game/core/GameController.h"
#include "game/frontend/ContextBlender.h"
#include "game/weapons/BulletDefault.h"
#include "game/weapons/Weapon.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"

namespace {

bool isLit(uint32_t argb) {
  return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF) > 0x60;
}

// A bolt's sprite: a white core in a faint blue glow, where the field around is black.
bool isBolt(const Picture& p, float x, float y) {
  if (!isLit(p.at(column(x), row(y)))) return false;
  for (int dy = -5; dy <= 5; ++dy) {
    for (int dx = -5; dx <= 5; ++dx) {
      uint32_t argb = p.at(column(x) + dx, row(y) + dy);
      uint32_t r = (argb >> 16) & 0xFF, b = argb & 0xFF;
      if (b > 0x20 && b > 2 * r) return true;
    }
  }
  return false;
}

}  // namespace

TEST(VolleyPicture, ThreeBoltsRiseFromTheShipThatFiredThem) {
  FakeClock clock;
  TestEngine engine(kWindowedConfig);
  Session s(clock, engine, 5, LossyLink::Faults{}, 4);
  Client& c = s.addClient();
  ASSERT_TRUE(s.runUntil(
      [&] {
        PlayerObject* ship = s.allConnected() ? shipOf(*s.server, c.hostUID) : nullptr;
        return ship != nullptr && ship->state == PlayerObject::IN_PLAY;
      },
      10.0));
  {
    OnRole on(*s.server);
    PlayerObject* ship = shipOf(*s.server, c.hostUID);
    ship->installWeapon(0, 3);  // a bolt in the middle and a pair 10 to each side, leaning out
    ship->getWeapon()->shoot();
  }
  s.run(0.5);
  PlayerObject* ship = shipOf(c, c.hostUID);
  GameController* gc = rootOf(c)->getGameController();
  std::vector<BulletDefault*> bolts;
  for (KivBase* b = gc->getLayer(GameController::PLAYER_SHOT_LAYER)->firstChild(); b != nullptr;
       b = b->nextSibling())
    bolts.push_back(dynamic_cast<BulletDefault*>(b));
  ASSERT_EQ(bolts.size(), 3u);

  Picture p;
  {
    OnRole on(c);
    plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
    device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
    device->beginScene();
    gc->getWorld()->render();
    device->endScene();
    p = readBackBuffer();
  }
  const float x = ship->position.x, y = ship->position.y;
  for (BulletDefault* b : bolts) {
    ASSERT_NE(b, nullptr);
    float bx = b->position.x, by = b->position.y;
    EXPECT_GT(by, y + 100.0f) << "above the ship";
    EXPECT_LT(std::abs(bx - x), 30.0f) << "over the ship";
    EXPECT_TRUE(isBolt(p, bx, by)) << "a bolt at " << bx << ", " << by << ": "
                                   << Colour{p.at(column(bx), row(by))};
  }
  // The outer bolts lean away from the middle one, which flies straight up from the ship.
  EXPECT_NEAR(bolts[0]->position.x, x, 0.5f);
  EXPECT_GT(bolts[1]->position.x, x + 10.0f);
  EXPECT_LT(bolts[2]->position.x, x - 10.0f);
  // Between and beside them the field stays dark.
  for (float dx : {-60.0f, -11.0f, 11.0f, 60.0f}) {
    float by = bolts[0]->position.y;
    EXPECT_FALSE(isLit(p.at(column(x + dx), row(by)))) << dx;
  }
}
