// A list of text lines drawn in a font: the newest last, the oldest dropped beyond the maximum,
// every line logged as it comes. Lines run downwards from the position, or upwards with the
// newest at the bottom; older lines may be dimmed; after a hold time (0: never) since the last
// line, all fade out during the hold's last second.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class FontQuad;

class MessageViewer : public KivBase {
 public:
  // Ten lines in the menus' medium font (none on a machine without fonts: nothing is drawn).
  MessageViewer();
  ~MessageViewer() override;

  void render() override;

  void setFont(FontQuad* newFont);
  void addMessage(const std::string& text);
  void clear();
  // 1 while the lines are held, down to 0 over the hold's last second.
  float opacityAt(double time) const;

  const std::deque<std::string>& getLines() const { return lines; }

  int32_t maxLines = 10;
  plat::math::Vec3 position{0, 0, 0};
  uint32_t alignment = 1;
  double holdTime = 0.0;
  bool bStackUpwards = false;
  bool bDimOlder = false;
  uint32_t colour = 0xFFFFFFFF;
  FontQuad* font = nullptr;
  float lineSpacing = 0.0f;
  double lastMessageTime = 0.0;

 private:
  std::deque<std::string> lines;
};
