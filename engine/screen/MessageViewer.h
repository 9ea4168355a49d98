// A list of text lines drawn in a font: the newest last, the oldest dropped beyond the maximum,
// every line logged as it comes. Lines run downwards from the position, or, bottom-aligned, the
// newest stands at the position and the older ones stack above it; older lines may be dimmed.
// After a hold time (0: never) since the last line, all of them fade out during its last second.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class FontQuad;

class MessageViewer : public KivBase {
 public:
  // The longest text a peer may send for a line of the client's corner (a system message): it fits
  // the width of the screen in the small font.
  static constexpr int LINE_LENGTH = 80;

  // Ten lines in the medium font (none on a machine without fonts: nothing is drawn).
  MessageViewer();
  ~MessageViewer() override;

  // The fade by the engine clock; no state and no children.
  void tick(double time, double dt) override;
  void render() override;

  // The line spacing becomes minus the font's line height: lines run downwards.
  void setFont(FontQuad* font);
  void addMessage(const std::string& text);
  void clear();

  const std::deque<std::string>& getLines() const { return lines; }

  int32_t maxLines = 10;
  plat::math::Vec3 position{0, 0, 0};
  float lineSpacing = -10.0f;
  uint32_t colour = 0xFFFFFFFF;
  uint32_t flags = 1;  // the font's alignment flags of every line
  double holdTime = 0.0;
  bool bBottomAligned = false;
  bool bDimOlder = false;
  FontQuad* pFont = nullptr;
  double lastMessageTime = 0.0;
  double fade = 0.0;

 private:
  std::deque<std::string> lines;
};
