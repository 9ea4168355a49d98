#include <gtest/gtest.h>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/QuadAnnulus.h"
#include "game/weapons/SpawnShield.h"
#include "support/GameData.h"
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
