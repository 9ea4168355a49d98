// The conversions between a place's angles and its unit vector, both ways round.
#include <gtest/gtest.h>

#include <cmath>

#include "game/frontend/MenuWorldMap.h"

namespace {
constexpr float kPi = 3.1415927f;
}  // namespace

TEST(MenuWorldMapAngles, TheOriginIsTheDefaultLocation) {
  const plat::math::Vec3 v = anglesToVector(0, 0);
  EXPECT_NEAR(v.x, 0, 1e-6f);
  EXPECT_NEAR(v.y, 0, 1e-6f);
  EXPECT_NEAR(v.z, -1, 1e-6f);
  // East is +x, north +y.
  const plat::math::Vec3 east = anglesToVector(kPi / 2, 0), north = anglesToVector(0, kPi / 2);
  EXPECT_NEAR(east.x, 1, 1e-6f);
  EXPECT_NEAR(north.y, 1, 1e-6f);
}

TEST(MenuWorldMapAngles, AnglesComeBackFromTheirVector) {
  for (float lon = -3.0f; lon <= 3.0f; lon += 0.25f)
    for (float lat = -1.5f; lat <= 1.5f; lat += 0.25f) {
      const plat::math::Vec3 v = anglesToVector(lon, lat);
      EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f);
      float backLon = 0, backLat = 0;
      MenuWorldMap::vectorToAngles(v, &backLon, &backLat);
      EXPECT_NEAR(backLat, lat, 1e-4f) << lon << " " << lat;
      EXPECT_NEAR(backLon, lon, 1e-4f) << lon << " " << lat;
      // And the vector from the angles again.
      const plat::math::Vec3 w = anglesToVector(backLon, backLat);
      EXPECT_NEAR(w.x, v.x, 1e-5f);
      EXPECT_NEAR(w.y, v.y, 1e-5f);
      EXPECT_NEAR(w.z, v.z, 1e-5f);
    }
  // The date line: just east and just west of it stay on their sides, within -pi to pi.
  float lon = 0, lat = 0;
  MenuWorldMap::vectorToAngles(anglesToVector(kPi - 0.01f, 0), &lon, &lat);
  EXPECT_NEAR(lon, kPi - 0.01f, 1e-4f);
  MenuWorldMap::vectorToAngles(anglesToVector(-kPi + 0.01f, 0), &lon, &lat);
  EXPECT_NEAR(lon, -kPi + 0.01f, 1e-4f);
}
