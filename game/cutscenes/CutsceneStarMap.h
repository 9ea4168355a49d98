// The map of the galaxy that the story's route home is drawn on: the galaxy picture and a fixed
// curved route from the far side, where the hero starts, to the Solar System, with the distance
// along it of the marker of each star system.
#pragma once

#include <array>
#include <string>

#include "game/core/BezierPath.h"
#include "game/cutscenes/ContextCutscene.h"

class CutsceneStarMap : public ContextCutscene {
 public:
  static constexpr int LAST_SYSTEM = 12;

  CutsceneStarMap();
  ~CutsceneStarMap() override;

  // Where the marker of star system k (1 to 12) stands on the route.
  Vec3 markerPoint(int k) const;
  // The star system's name in the language the program runs with.
  static std::string systemName(int k);

  BezierPath path;
  // Index k is star system k's marker; 0 and 1 both stand at the start, 12 at the end of the route.
  std::array<float, LAST_SYSTEM + 1> stopDistance{};
};
