#include <gtest/gtest.h>

#include <cmath>

#include "game/cutscenes/CutsceneGalaxyZoom.h"
#include "game/cutscenes/CutsceneStarMap.h"
#include "support/CutsceneClock.h"

TEST(CutsceneStarMap, TheRouteRunsFromTheFarSideToTheSolarSystemWithItsMarkersInOrder) {
  CutsceneClock c;
  CutsceneGalaxyZoom map;
  // The far side on the map's own scale (100, 75) and home at (-96.8, -62.72), shown 3.125 times larger.
  const CutsceneStarMap::Vec3 start = map.markerPoint(1);
  EXPECT_FLOAT_EQ(start.x, 312.5f);
  EXPECT_FLOAT_EQ(start.y, 234.375f);
  const CutsceneStarMap::Vec3 home = map.markerPoint(CutsceneStarMap::LAST_SYSTEM);
  EXPECT_NEAR(home.x, -302.5f, 1e-3f);
  EXPECT_NEAR(home.y, -196.0f, 1e-3f);

  // The last marker stands where the path itself says its end is, whatever length it measures.
  EXPECT_EQ(map.stopDistance[CutsceneStarMap::LAST_SYSTEM], map.path.length);
  const CutsceneStarMap::Vec3 end = map.path.evaluateFraction(1.0f);
  EXPECT_FLOAT_EQ(home.x, end.x);
  EXPECT_FLOAT_EQ(home.y, end.y);
  EXPECT_EQ(map.stopDistance[0], 0.0f);
  for (int k = 1; k <= CutsceneStarMap::LAST_SYSTEM; ++k)
    EXPECT_GE(map.stopDistance[k], map.stopDistance[k - 1]) << "marker " << k;
  EXPECT_GT(map.path.length, 4720.0f) << "Alpha Centauri lies before the journey's end";

  EXPECT_EQ(CutsceneStarMap::systemName(1), "The Great Unknown");
  EXPECT_EQ(CutsceneStarMap::systemName(5), "Comet Chase");
  EXPECT_EQ(CutsceneStarMap::systemName(12), "The Solar System");
}
