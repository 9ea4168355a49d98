// The country of the player's network settings: a position in the program's country table,
// stepped by the arrows or jumped by typing a letter (the next country whose code begins with it,
// round from the end to the start). Once changed, the country's code and location vector go into
// the saved settings as well.
#pragma once

#include <cstdint>

#include "game/frontend/MenuNumber.h"

class MenuCountry : public MenuNumber {
 public:
  static constexpr int32_t COUNT = 240;

  struct Country {
    const char* code;  // ISO 3166-1 alpha-2, or "--"
    const char* name;
    float latitude;   // degrees north
    float longitude;  // degrees east
  };

  // 512 wide, positions 0 to 239 stepped by 1.
  MenuCountry(float x, float y, float z, const std::string& caption, const std::string& description,
              int32_t* position);

  void tick(double time, double dt) override;
  // "%s (%s)": the code and the name.
  void renderValue(float x, float y, float z) override;

  // Position 0 is "not specified", 1 to 239 the countries in the byte order of their codes, so a
  // stored position means the same country in every run. A position outside is brought in.
  static const Country& at(int32_t position);
  // The first position after `from`, going round, whose code begins with the typed character in
  // lower case; `from` itself is not looked at. -1 when there is none.
  static int32_t nextStartingWith(int32_t from, char typed);
  // The unit vector (0, 0, -1) turned by the longitude (yaw) and the latitude (pitch).
  static Vec3 locationOf(const Country& country);
};
