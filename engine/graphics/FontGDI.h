// The debug text printer: white text written straight onto the back buffer in screen pixels, over
// whatever the frame drew. The engine root owns one for its statistics overlays.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/KivBase.h"
#include "platform/Text.h"

class FontGDI : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  // Null is the default face: height 12, weight 400, the default character set.
  explicit FontGDI(const plat::text::LogFont* logFont = nullptr);
  ~FontGDI() override;

  // The formatted text with the top-left corner of its first character at (x, y); nothing while
  // the back buffer cannot be drawn into.
  void print(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 4, 5)));

  std::unique_ptr<plat::text::Font> font;
};
