// What a player sees of a lightning beam: locked on a creature above the ship, a bolt from the
// ship's outlet up to the creature and no farther. Runs on the windowless device and again on
// OpenGL under a virtual X server.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/input/KivInput.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/TargetArea.h"
#include "game/enemies/Vorplet.h"
#include "game/frontend/ContextBlender.h"
#include "game/weapons/BulletContinuous.h"
#include "game/weapons/EffectBeam.h"
#include "game/weapons/Weapon.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"
#include "support/ShipInPlay.h"

using plat::math::Vec3;

namespace {

bool isLit(uint32_t argb) {
  return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF) > 0x60;
}

// Some pixel lit within `across` of the point, sideways: the bolt bends and jitters about its line.
bool litNear(const Picture& p, float x, float y, int across) {
  for (int dx = -across; dx <= across; ++dx)
    if (isLit(p.at(column(x) + dx, row(y)))) return true;
  return false;
}

Picture frameOf(Client& c) {
  OnRole on(c);
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
  device->beginScene();
  rootOf(c)->getGameController()->getWorld()->render();
  device->endScene();
  return readBackBuffer();
}

}  // namespace

TEST(BeamPicture, ALightningBoltReachesTheCreatureItIsLockedOn) {
  FakeClock clock;
  TestEngine engine(kWindowedConfig);
  Session s(clock, engine, 7, LossyLink::Faults{}, 4);
  Client& c = s.addClient();
  PlayerObject* ship = waitForShipInPlay(s, c);
  ASSERT_NE(ship, nullptr);
  Vorplet* creature = nullptr;
  {
    OnRole on(*s.server);
    ship->installWeapon(4, 5);  // one bolt from 20 above the ship, straight up
    creature = new Vorplet();
    s.server->registerObject(creature, 0);
    creature->construct();
    creature->callNetPostReplicate();
    creature->setHealth(1000000);
    creature->getNavigator()->jumpTo(ship->position + Vec3{0.0f, 260.0f, 0.0f}, 0.0f, 0.0f);
    GameController::current()->getLayer(GameController::ENEMY_LAYER)->add(creature);
  }
  s.run(3.5);  // the ring of the ship's spawn has gone
  BulletContinuous* serverBeam = dynamic_cast<BulletContinuous*>(ship->getWeapon()->firstChild());
  ASSERT_NE(serverBeam, nullptr);
  auto clientBeam = [&] {
    return dynamic_cast<BulletContinuous*>(c.lookupObject(static_cast<uint32_t>(serverBeam->UID)));
  };
  ASSERT_NE(clientBeam(), nullptr);

  // Before the press: neither bolt nor flare between the ship and the creature.
  const Picture idle = frameOf(c);
  uint8_t& fire = kiv->pKivInput->keyTable[SavedSettings::running->keyFire];
  fire = 0x80;
  ASSERT_TRUE(s.runUntil([&] { return clientBeam()->getLockedTarget() != nullptr; }, 1.0));
  s.run(0.05);
  BulletContinuous* beam = clientBeam();
  TargetArea* sphere = beam->getLockedTarget();
  ASSERT_EQ(static_cast<KivBase*>(sphere->getParent()), c.lookupObject(static_cast<uint32_t>(creature->UID)))
      << "locked on the creature";
  const Picture locked = frameOf(c);
  fire = 0;

  const Vec3 from = beam->beamEffect->position;
  const Vec3 to = sphere->centre;
  const float length = std::hypot(to.x - from.x, to.y - from.y) - sphere->radius;
  ASSERT_GT(length, 150.0f);
  // Along the bolt, from beyond the muzzle flare to short of the creature's surface.
  for (float t = 40.0f; t < length - 30.0f; t += 20.0f) {
    const float x = from.x + t * (to.x - from.x) / (length + sphere->radius);
    const float y = from.y + t * (to.y - from.y) / (length + sphere->radius);
    EXPECT_TRUE(litNear(locked, x, y, 30)) << "the bolt " << t << " along, at " << x << ", " << y;
    EXPECT_FALSE(litNear(idle, x, y, 30)) << "nothing there before the press, " << t << " along";
    // Beside it the field stays dark.
    for (float dx : {-70.0f, 70.0f}) EXPECT_FALSE(isLit(locked.at(column(x + dx), row(y)))) << t << " " << dx;
  }
  // It ends at the creature: above it the line stays dark.
  for (float above : {120.0f, 180.0f})
    EXPECT_FALSE(litNear(locked, to.x, to.y + above, 30)) << above << " above the creature";
}
