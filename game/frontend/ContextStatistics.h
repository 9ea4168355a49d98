// The career statistics of the current profile, one row each: score, flight time, missions flown
// and completed, missiles fired, lives lost, and the shot, pickup and kill ratios.
#pragma once

#include <cstdint>
#include <string>

#include "engine/screen/Context.h"

class ContextStatistics : public Context {
 public:
  ContextStatistics();

  // The label right-aligned just left of x, the value left-aligned just right of it, both
  // centred on the row's y.
  void addRow(float x, float y, const std::string& label, const std::string& value);

  // Digit groups of three from the right: 1234567 is "1,234,567".
  static std::string formatCount(int64_t value);
  // Whole seconds as hours, minutes and seconds: 3725.9 is "01:02:05".
  static std::string formatTime(double seconds);
  // part / whole x 100 as "%.2lf%%"; 0 when whole is below 1.
  static std::string formatPercentage(int32_t part, int32_t whole);
};
