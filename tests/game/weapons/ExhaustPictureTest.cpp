// What a player sees of a super missile's trail: puffs streaming out behind the missile as it flies
// at the centre, nothing ahead of it or beside it. Runs on the windowless device and again on
// OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/GameController.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextBlender.h"
#include "game/weapons/SuperMissile.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"

namespace {

int brightness(uint32_t argb) {
  return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

// The brightest pixel of the row of seven units across the line at the point.
int brightestAcross(const Picture& p, plat::math::Vec3 at, plat::math::Vec3 across) {
  int most = 0;
  for (int k = -3; k <= 3; ++k) {
    plat::math::Vec3 q = at + across * static_cast<float>(k);
    most = std::max(most, brightness(p.at(column(q.x), row(q.y))));
  }
  return most;
}

}  // namespace

TEST(ExhaustPicture, AMissilesTrailStreamsOutBehindItAndNowhereElse) {
  FakeClock clock;
  TestEngine engine(kWindowedConfig);
  Session s(clock, engine, 5, LossyLink::Faults{}, 4);
  Client& c = s.addClient();
  ASSERT_TRUE(s.runUntilInPlay(c));
  ProfileManager::running->getCurrent().unlockEnabled[5] = 0;
  s.run(3.5);  // the spawn ring is gone
  {
    OnRole on(*s.server);
    playerOf(*s.server, c.hostUID)->setSuperWeaponCount(1);
  }
  const int key = SavedSettings::running->keyMissile;
  kiv->pKivInput->keyTable[key] = 0x80;
  s.run(0.1);
  kiv->pKivInput->keyTable[key] = 0;
  s.run(0.3);
  GameController* gc = rootOf(c)->getGameController();
  KivBase* shots = gc->getLayer(GameController::PLAYER_SHOT_LAYER);
  auto* missile = dynamic_cast<SuperMissile*>(shots->firstChild());
  ASSERT_NE(missile, nullptr);
  ASSERT_GT(missile->speed, 50.0f) << "well on its way";

  // The players' shots alone, under the game's camera: the ship stays out of the picture.
  Picture p;
  {
    OnRole on(c);
    p = drawAlone(*gc->getWorld(), 0xFF000000, [&] { shots->render(); });
  }
  const plat::math::Vec3 at = missile->position, along = missile->headingDir;
  const plat::math::Vec3 across{-along.y, along.x, 0.0f};
  EXPECT_GT(brightestAcross(p, at, across), 0x180) << "the missile itself";
  // Its trail leaves its tail, 13 behind its middle, and fans out over some 30 units.
  for (float back = 16.0f; back <= 32.0f; back += 4.0f)
    EXPECT_GT(brightestAcross(p, at - along * back, across), 0x60) << back << " behind";
  for (float ahead = 20.0f; ahead <= 60.0f; ahead += 10.0f)
    EXPECT_EQ(brightestAcross(p, at + along * ahead, across), 0) << ahead << " ahead";
  for (float side : {-24.0f, 24.0f}) {
    for (float back = 0.0f; back <= 40.0f; back += 10.0f)
      EXPECT_EQ(brightness(p.at(column((at - along * back + across * side).x),
                                row((at - along * back + across * side).y))),
                0)
          << side << " beside, " << back << " behind";
  }
}
