// The world map picture ("worldmap:0") with a pushpin of the texture "pushpin" on it, read as an
// equirectangular map: longitude -180 to 180 degrees from left to right, latitude -90 to 90 from
// bottom to top. A location is a unit vector on the globe; (0, 0, -1) lies at the map's centre.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class MenuWorldMap : public Renderable {
 public:
  MenuWorldMap(float x, float y, float z, float scale, int32_t pinSkin);
  ~MenuWorldMap() override;

  void render() override;  // the map, then its children (the pushpin)

  void setLocation(const Vec3& location);
  // Longitude and latitude in radians of a unit vector.
  static void vectorToAngles(const Vec3& v, float* longitude, float* latitude);

  Renderable* pushpin;
};

// The unit vector of a longitude and a latitude in radians: (0, 0, -1) turned by the yaw
// -longitude and the pitch latitude.
Renderable::Vec3 anglesToVector(float longitude, float latitude);
