/*
 * Keeps a bounded queue of text lines and draws it with one colour, whose alpha falls as the last
 * message ages. addMessage stamps the time that opacityAt later measures from, and render skips
 * everything once the opacity reaches 0.
 */
#include "game/frontend/MessageViewer.h"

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

void MessageViewer::setFont(FontQuad* newFont) {
  font = newFont;
  lineSpacing = font != nullptr ? static_cast<float>(font->lineHeight) : 0.0f;
}

void MessageViewer::addMessage(const std::string& text) {
  KIV_LOG("> %s", text.c_str());
  // The loop below keeps at least the newest line, even with maxLines at 0 or less.
  lines.push_back(text);
  while (static_cast<int32_t>(lines.size()) > std::max(maxLines, 1)) lines.pop_front();
  lastMessageTime = kiv->getTime();
}

void MessageViewer::clear() {
  lines.clear();
}

float MessageViewer::opacityAt(double time) const {
  if (holdTime <= 0.0) return 1.0f;
  // With a message at 100 and a hold of 5, the result is 1 until 104, 0.5 at 104.5 and 0 from 105.
  return static_cast<float>(std::clamp(lastMessageTime + holdTime - time, 0.0, 1.0));
}

void MessageViewer::render() {
  KivBase::render();
  float opacity = opacityAt(kiv->getTime());
  if (font == nullptr || lines.empty() || opacity <= 0.0f) return;
  const auto alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * opacity);
  const size_t n = lines.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t rgb = colour & 0x00FFFFFF;
    // Halves each channel; the mask clears the bit that the shift carries over from the channel
    // above.
    if (bDimOlder && i + 1 < n) rgb = (rgb >> 1) & 0x007F7F7F;
    const float row = bStackUpwards ? static_cast<float>(n - 1 - i) : -static_cast<float>(i);
    font->printAt(position.x, position.y + row * lineSpacing, position.z, (alpha << 24) | rgb, alignment,
                  lines[i]);
  }
}
