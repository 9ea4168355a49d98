// A list of text lines: the newest last, the oldest dropped beyond the maximum, every line logged
// as it comes. Drawing them (in its font, faded after the hold time, dimmed or stacked upwards as
// its fields say) comes with the fonts.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class MessageViewer : public KivBase {
 public:
  MessageViewer();
  ~MessageViewer() override;

  void addMessage(const std::string& text);
  void clear();

  const std::deque<std::string>& getLines() const { return lines; }

  int32_t maxLines = 10;
  plat::math::Vec3 position{0, 0, 0};
  uint32_t alignment = 1;
  double holdTime = 0.0;
  bool bStackUpwards = false;
  bool bDimOlder = false;
  uint32_t colour = 0xFFFFFFFF;

 private:
  std::deque<std::string> lines;
};
