/*
 * Draws a map picture with a pushpin as its child. setLocation sends a globe vector through
 * vectorToAngles, spreads the two angles over the picture's width and height and moves the pin
 * there.
 */
#include "game/frontend/MenuWorldMap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"

MenuWorldMap::MenuWorldMap(float x, float y, float z, float mapScale, int32_t pinSkin)
    : pushpin(new Renderable()) {
  bHasInvXform = true;  // a click is mapped onto the picture
  setSkin(kiv->pResourceManager->get<Skin>("worldmap:0"));
  setScale(mapScale, mapScale, 1.0f);
  setPosition(x, y, z);
  pushpin->setSkin(kiv->pResourceManager->get<Skin>(Kiv::format("pushpin:%d", pinSkin)));
  pushpin->setPosition(x, y, z);
  addLast(pushpin);
}

MenuWorldMap::~MenuWorldMap() = default;

Renderable::Vec3 anglesToVector(float longitude, float latitude) {
  return plat::math::transformCoord(Renderable::Vec3{0, 0, -1},
                                    plat::math::rotationYawPitchRoll(-longitude, latitude, 0));
}

void MenuWorldMap::render() {
  Renderable::render();
  KivBase::render();
}

void MenuWorldMap::vectorToAngles(const Vec3& v, float* longitude, float* latitude) {
  // The quarter turn brings (0, 0, -1) to longitude 0, since atan2(-1, 0) is -pi/2. For (-1, 0, 0)
  // the sum is 3pi/2, which wraps to -pi/2.
  float lon = std::atan2(v.z, v.x) + 1.5707964f;
  if (lon > 3.1415927f)
    lon -= 6.2831855f;
  else if (lon < -3.1415927f)
    lon += 6.2831855f;
  *longitude = lon;
  // Outside input may bring a vector a little longer than 1.
  *latitude = std::asin(std::clamp(v.y, -1.0f, 1.0f));
}

void MenuWorldMap::setLocation(const Vec3& location) {
  float lon = 0.0f, lat = 0.0f;
  vectorToAngles(location, &lon, &lat);
  const float w = skin->width, h = skin->height;
  // Longitude 0 gives -w/2 + w * 0.5 = 0, the middle; pi gives w/2, the right edge.
  float px = -w / 2 + w * (lon + 3.1415927f) * 0.15915494f;
  float py = -h / 2 + h * (lat + 1.5707964f) * 0.31830987f;
  // The map's position and scale are applied by hand as they are now, so call setLocation again
  // after moving or scaling the map.
  pushpin->setPosition(position.x + scale.x * px, position.y + scale.y * py, position.z);
}
