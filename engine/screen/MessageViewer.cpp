/*
 * Keeps a bounded queue of lines and draws them at steps of the line spacing. A new line restarts
 * the hold; the tick turns the time since then into a fade, which the drawing multiplies into the
 * colour's alpha.
 */
#include "engine/screen/MessageViewer.h"

#include <algorithm>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"

MessageViewer::MessageViewer() {
  setFont(static_cast<FontQuad*>(kiv->pResourceManager->find("fontMedium", false)));
}

MessageViewer::~MessageViewer() = default;

void MessageViewer::setFont(FontQuad* font) {
  pFont = font;
  if (font != nullptr) lineSpacing = -static_cast<float>(font->lineHeight);
}

void MessageViewer::addMessage(const std::string& text) {
  KIV_LOG("> %s", text.c_str());
  lines.push_back(text);
  // A maximum of 0 or less keeps no line, though each is logged.
  while (!lines.empty() && static_cast<int32_t>(lines.size()) > maxLines) lines.pop_front();
  lastMessageTime = kiv->getTime();
}

void MessageViewer::clear() {
  lines.clear();
}

void MessageViewer::tick(double, double) {
  if (holdTime <= 0.0) {
    fade = 1.0;
    return;
  }
  const double end = lastMessageTime + holdTime;
  const double start = static_cast<float>(end - 1.0);
  // With a hold of 5 and the last line at time 10, the fade is 1 until 14, 0.5 at 14.5 and 0 from
  // 15.
  fade = 1.0 - std::clamp((kiv->getTime() - start) / (end - start), 0.0, 1.0);
}

void MessageViewer::render() {
  if (pFont == nullptr || fade <= 0.0) return;
  const auto alpha = static_cast<uint32_t>(static_cast<double>(colour >> 24) * fade);
  const uint32_t lineColour = (alpha << 24) | (colour & 0x00FFFFFF);
  // Halves each channel: the mask clears the bit that the shift carries over from the channel
  // above, so 0xFFFFFF becomes 0x7F7F7F.
  const uint32_t dimColour = (lineColour & 0xFF000000) | ((lineColour >> 1) & 0x007F7F7F);
  const size_t n = lines.size();
  float y = position.y;
  // Three lines at a spacing of -10 start 20 above the position, and the last lands on it.
  if (bBottomAligned && n > 0) y = position.y - static_cast<float>(n - 1) * lineSpacing;
  for (size_t i = 0; i < n; ++i) {
    const bool older = i + 1 < n;
    pFont->printAt(position.x, y, position.z, bDimOlder && older ? dimColour : lineColour, flags, lines[i]);
    y += lineSpacing;
  }
}
