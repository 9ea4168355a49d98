#include <gtest/gtest.h>

#include <utility>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/QuadAnnulus.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/weapons/SpawnShield.h"
#include "support/GameData.h"
#include "support/ServerWorld.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

TEST(SpawnShield, OnAClientTheRingPulsesThenBurstsOutAndFadesInItsLastEighthOfPiSeconds) {
  TestEngine engine;
  loadGameData();
  TestRole client(false);
  SpawnShield shield;
  EXPECT_TRUE(shield.bProtecting);
  struct Case {
    double remaining;
    float outer, inner;
    uint32_t alpha;
  };
  const Case cases[] = {
      {kPi / 4, 100.0f, 25.0f, 0xFF},    // the pulse at its widest
      {3 * kPi / 8, 50.0f, 0.0f, 0xFF},  // and at its narrowest
      {kPi / 16, 450.0f, 200.0f, 127},   // half way through the burst
      {0.0, 850.0f, 400.0f, 0},          // gone
  };
  for (const Case& c : cases) {
    shield.remaining = c.remaining;
    shield.tick(0.0, 0.0);
    const auto& ring = static_cast<const QuadAnnulus&>(*shield.skin);
    const Vertex* v = ring.vertexBuffer.vertices.get();
    EXPECT_NEAR(v[0].x, c.outer, 1e-3) << c.remaining;
    EXPECT_NEAR(v[1].x, c.inner, 1e-3) << c.remaining;
    EXPECT_EQ(shield.colour >> 24, c.alpha) << c.remaining;
  }
  EXPECT_FALSE(shield.bDead) << "only the server ends the shield";
}

// From the moment a ship appears it wears the ring for 3 s of server time, and no hit reaches it
// until the ring is gone, though it is in play after 1 s. Each player's ring has the player's
// colour; the server's world never draws one.
TEST(SpawnShield, AnAppearingShipIsProtectedForThreeSecondsInItsPlayersColour) {
  ServerWorld w;
  PlayerInfo* players[3] = {w.join("Ann"), w.join("Bo"), w.join("Cy")};
  PlayerInfo* player = players[2];
  ASSERT_EQ(player->playerNumber, 2);
  auto* ship = static_cast<PlayerObject*>(player->ship.get());
  double waited = 0.0;
  while (ship->state != PlayerObject::APPEARING && waited < 5.0) {
    w.run(ServerWorld::FRAME);
    waited += ServerWorld::FRAME;
  }
  ASSERT_EQ(ship->state, PlayerObject::APPEARING);
  auto* shield = dynamic_cast<SpawnShield*>(ship->getAddons()->firstChild());
  ASSERT_NE(shield, nullptr);
  EXPECT_TRUE(shield->bNoRender);
  const auto& ring = static_cast<const QuadAnnulus&>(*shield->skin);
  const auto* own = kiv->pResourceManager->get<Quad>("ring:2");
  EXPECT_EQ(ring.texture, own->texture);
  EXPECT_EQ(std::make_pair(ring.v0, ring.v1), std::make_pair(own->v0, own->v1)) << "skin 2 of the ring";

  w.run(1.0);
  ASSERT_EQ(ship->state, PlayerObject::IN_PLAY);
  w.run(1.9);
  EXPECT_TRUE(ship->isProtected());
  EXPECT_EQ(ship->takeDamage(nullptr, 5000, 1, {}, nullptr), 0) << "2.9 s after it appeared";
  EXPECT_EQ(ship->state, PlayerObject::IN_PLAY);
  w.run(0.15);
  EXPECT_EQ(ship->getAddons()->firstChild(), nullptr) << "the server ends the ring";
  EXPECT_EQ(ship->takeDamage(nullptr, 5000, 1, {}, nullptr), 5000);
  EXPECT_EQ(ship->state, PlayerObject::DESTROYED);
}
