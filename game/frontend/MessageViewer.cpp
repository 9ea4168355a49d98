#include "game/frontend/MessageViewer.h"

#include <algorithm>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"

MessageViewer::MessageViewer() = default;

MessageViewer::~MessageViewer() = default;

void MessageViewer::addMessage(const std::string& text) {
  KIV_LOG("> %s", text.c_str());
  lines.push_back(text);
  while (static_cast<int32_t>(lines.size()) > std::max(maxLines, 1)) lines.pop_front();
}

void MessageViewer::clear() {
  lines.clear();
}
