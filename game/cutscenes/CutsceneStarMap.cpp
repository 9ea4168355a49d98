/*
 * Lays out a galaxy map, turning fixed tables into a curved route and a distance along it for each
 * marker, which markerPoint() converts into a place.
 */
#include "game/cutscenes/CutsceneStarMap.h"

#include "game/frontend/Language.h"
#include "game/weapons/Galaxy.h"

namespace {

// The route drawn on a map of 256 units, and each point's handle; the map is shown 3.125 times larger.
constexpr float kMapScale = 3.125f;
struct RoutePoint {
  float px, py, hx, hy;
};
constexpr RoutePoint kRoute[] = {
    {100, 75, 79, 91},
    {37, 60, 48, 33},
    {106, 56, 58, 86},
    {15, -17, -29, -23},
    {7, 50, 65, 58},
    {47, -21, 17, -32},
    {-10, -43, -33, -12},
    {-100, 10, -114, 70},
    {-54, 32, -93, -3},
    {-11, 63, 38, 31},
    {-62, -8, -72, 26},
    {11, 13, 52, 2},
    {71, 18, 100, -3},
    {82, -57, 54, -24},
    {-4, -68, -23, -25},
    {-50, -83, -11, -85},
    {-96.8f, -62.72f, -133, -133},
};
constexpr float kMarkers[] = {0, 0, 734, 1095, 1775, 2120, 2400, 3000, 3500, 3940, 4420, 4720};
constexpr int kFirstSystemName = 184;

}  // namespace

CutsceneStarMap::CutsceneStarMap() {
  addToLayer(new Galaxy());
  // A handle is an absolute point, so the tangent is its offset from the route point: for the
  // first, (79 - 100, 91 - 75) times 3.125 is (-65.625, 50).
  for (const RoutePoint& r : kRoute)
    path.addPoint({r.px * kMapScale, r.py * kMapScale, 0.0f},
                  {(r.hx - r.px) * kMapScale, (r.hy - r.py) * kMapScale, 0.0f});
  for (int k = 0; k < LAST_SYSTEM; ++k) stopDistance[k] = kMarkers[k];
  // Read once all points are in, since the length depends on them; the table covers only 0 to 11.
  stopDistance[LAST_SYSTEM] = path.length;
}

CutsceneStarMap::~CutsceneStarMap() = default;

CutsceneStarMap::Vec3 CutsceneStarMap::markerPoint(int k) const {
  return path.evaluate(stopDistance[k]);
}

// Names follow in sequence: system 1 is text 185, system 12 text 196.
std::string CutsceneStarMap::systemName(int k) {
  return Language::current().get(kFirstSystemName + k);
}
