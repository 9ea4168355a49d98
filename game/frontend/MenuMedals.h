// One career medal of the medals page: the medal as a small pile of copies, one to three by how
// often it was awarded (a dark single one while never awarded), that grows while the pointer is on
// it and then shows its name and award text at the bottom of the screen and the count beneath it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/Renderable.h"

class MenuMedals : public Renderable {
 public:
  static constexpr int32_t MEDAL_COUNT = 13;

  struct Medal {
    const char* name;
    const char* awardText;
  };
  static const Medal& medal(int32_t index);

  // The medal's skin is skin medalIndex (0 to 12) of the texture "medals".
  MenuMedals(int32_t medalIndex, float x, float y, float z, int32_t medalCount);
  ~MenuMedals() override;

  void tick(double time, double dt) override;
  void render() override;
  // The copies follow the medal's world transform.
  void updateXform() override;

  std::string name;
  std::string awardText;
  int32_t medalIndex;
  double highlight = 1.0;
  int32_t medalCount;
};
