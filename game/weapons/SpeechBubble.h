// A framed speech bubble that grows to the right and upwards from its position: a player's chat
// over the ship, an actor's line in a story scene. It shows its text for the time given, or for a
// tenth of a second per character and at least 2.5 s. Lines break at each '|', or else word by
// word at a third of the field's width; the frame is sized around them, at least 40 x 40.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Renderable.h"

class FontQuad;
class QuadFrame;

class SpeechBubble : public Renderable {
 public:
  static constexpr float MIN_SIZE = 40.0f;
  static constexpr uint32_t TEXT_COLOUR = 0xFF80C0FF;
  static constexpr uint32_t SHADOW_COLOUR = 0x40000000;

  // Variant 0 or any other value: the first or the second bubble picture.
  explicit SpeechBubble(int variant);

  // An empty text hides the bubble and changes nothing else.
  void setText(const std::string& text, double seconds);

  void tick(double time, double dt) override;
  // Only while time is left: the shadow (with detail, on a device whose alpha works), the frame,
  // the lines centred on the frame's centre, unmirrored.
  void render() override;

  bool bAutoExpire = true;
  int32_t variant;
  std::vector<std::string> lines;
  FontQuad* font;
  double timeLeft = 0.0;

 private:
  QuadFrame* frame() const;
  void wrap(const std::string& text, int32_t width);
};
