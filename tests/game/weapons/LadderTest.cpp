#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Texture.h"
#include "game/core/BezierPath.h"
#include "game/weapons/Ladder.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

// Along a straight path to the right: two vertices every 12 units of the way, the first of each
// pair on its left (above it), the picture's u running with the distance.
TEST(Ladder, TheRibbonLiesAlongTheFirstStretchOfThePath) {
  TestEngine engine;
  loadGameData();
  BezierPath path;
  path.addPoint({-100, 50, 0}, {100, 0, 0});
  path.addPoint({100, 50, 0}, {100, 0, 0});
  Ladder ladder;
  Texture* t = kiv->pResourceManager->get<Texture>("ladder");
  const float half = t->getSkin(0)->height / 2.0f;
  const float v1 = t->getSkin(0)->height / static_cast<float>(t->height);
  struct Case {
    float length;
    std::vector<float> distances;  // one per pair
  };
  const Case cases[] = {
      {0.0f, {0, 0}},
      {-5.0f, {0, 0}},
      {11.0f, {0, 11}},
      {30.0f, {0, 12, 24, 30}},
      {36.0f, {0, 12, 24, 36, 36}},
  };
  for (const Case& c : cases) {
    ladder.layout(path, c.length);
    const VertexBuffer& vb = ladder.ribbon()->vertexBuffer;
    ASSERT_EQ(vb.count, static_cast<int32_t>(2 * c.distances.size())) << c.length;
    for (size_t pair = 0; pair < c.distances.size(); ++pair) {
      const float d = c.distances[pair];
      const plat::math::Vec3 on = path.evaluate(d);
      for (int side = 0; side < 2; ++side) {
        const Vertex& v = vb.vertices[2 * pair + side];
        EXPECT_NEAR(v.x, on.x, 1e-3f) << c.length << " pair " << pair;
        EXPECT_NEAR(v.y, 50.0f + (side == 0 ? half : -half), 1e-3f) << c.length << " pair " << pair;
        EXPECT_NEAR(v.u, d / static_cast<float>(t->width), 1e-4f);
        EXPECT_EQ(v.v, side == 0 ? 0.0f : v1);
      }
    }
  }
}
