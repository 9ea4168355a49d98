/*
 * Formats a line of text and writes it through a device context opened on the back buffer for that
 * one call. Without a back buffer, a surface behind it or a context, the text is dropped without
 * an error.
 */
#include "engine/graphics/FontGDI.h"

#include <cstdarg>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Surface.h"

KIV_REGISTER_CLASS(FontGDI, KivBase, Plain, nullptr);

FontGDI::FontGDI(const plat::text::LogFont* logFont)
    : font(std::make_unique<plat::text::Font>(logFont != nullptr ? *logFont : plat::text::LogFont{})) {}

FontGDI::~FontGDI() = default;

void FontGDI::print(int32_t x, int32_t y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Kiv::vformat(format, args);
  va_end(args);
  Surface* back = kiv->pKivGraphics->pBackSurface;
  if (back == nullptr || !back->dxSurf) return;
  // Owned locally, so the context is destroyed on return and not held between prints.
  std::unique_ptr<plat::text::DeviceContext> dc;
  if (plat::failed(plat::text::getDC(back->dxSurf.get(), &dc))) return;
  dc->selectFont(font.get());
  dc->setTextColour(0x00FFFFFF);
  dc->textOut(x, y, text.data(), text.size());
}
