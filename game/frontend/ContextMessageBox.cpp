/*
 * The caller fills in the fields, and layout turns them into child items in two passes: the first
 * measures caption and lines to find the size of the window, the second places the same pieces
 * from top to bottom. Both passes must use the same steps, or the contents drift out of the frame.
 * While shown, the box has the stack draw the screen beneath before its own children.
 */
#include "game/frontend/ContextMessageBox.h"

#include <algorithm>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TimedText.h"
#include "engine/input/KivInput.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuWindow.h"

namespace {

constexpr int kOkText = 5;

// Every piece between two bars; the text ends with one more, so the last piece counts too.
std::vector<std::string> splitLines(const std::string& text) {
  // "a||b" gives "a", an empty line and "b"; an empty text still gives one empty line.
  std::vector<std::string> lines;
  const std::string all = text + "|";
  size_t from = 0;
  for (size_t bar = all.find('|'); bar != std::string::npos; bar = all.find('|', from)) {
    lines.push_back(all.substr(from, bar - from));
    from = bar + 1;
  }
  return lines;
}

}  // namespace

ContextMessageBox::ContextMessageBox() {
  bDeleteWhenPopped = true;
}

ContextMessageBox::~ContextMessageBox() = default;

void ContextMessageBox::onEnter(uint8_t argument) {
  if (argument != 0) kiv->pResourceManager->get<Sound>("pop")->play();
}

void ContextMessageBox::renderContents() {
  if (ContextManager::running != nullptr) ContextManager::running->renderBeneath(*this);
  Context::renderContents();
}

void ContextMessageBox::layout() {
  FontQuad* large = kiv->pResourceManager->get<FontQuad>("fontLarge");
  FontQuad* medium = kiv->pResourceManager->get<FontQuad>("fontMedium");
  const std::vector<std::string> lines = splitLines(text);
  // The pieces are copies, so the text can go. A second call would add another window on top of
  // the first, with one empty line.
  text.clear();
  // Cut to a whole number: a line height of 18 gives 22.5 and so a step of 22.
  const auto lineStep = static_cast<float>(static_cast<int>(static_cast<float>(medium->lineHeight) * 1.25f));
  float width = 192.0f, height = 0.0f;
  if (!caption.empty()) {
    width = std::max(width, static_cast<float>(large->measure(caption, false).width));
    height = static_cast<float>(large->lineHeight) * 1.5f;
  }
  for (const std::string& line : lines) {
    width = std::max(width, static_cast<float>(medium->measure(line, false).width));
    height += lineStep;
  }
  if (hasOkButton) height += 2 * lineStep + 40;
  width = std::max(width, height);  // never narrower than tall
  // Added before the texts so that they draw over it; the extra 100 leaves 50 on each side.
  addLast(new MenuWindow(position.x, position.y, position.z, "", width + 100, height + 100, true));

  // Starts at the upper edge of the contents and moves down. With a step of 25, two lines, no
  // caption and the button, the height is 50 + 50 + 40 = 140: the lines stand at 70 and 45, the
  // button at -30.
  float cursor = height / 2;
  if (!caption.empty()) {
    auto* title = new TimedText(position.x, position.y + cursor, position.z, caption, large, 0xFFFFFFFF);
    title->bShadow = false;
    addLast(title);
    cursor -= static_cast<float>(large->lineHeight) * 1.5f;
  }
  for (const std::string& line : lines) {
    auto* row = new TimedText(position.x, position.y + cursor, position.z, line, medium, 0xFFFFFFFF);
    row->bShadow = false;
    addLast(row);
    cursor -= lineStep;
  }
  if (hasOkButton) {
    cursor -= 2 * lineStep;
    auto* ok = new MenuButtonClose(position.x, position.y + cursor, position.z,
                                   Language::current().get(kOkText), "");
    ok->setWidth(128);
    // The key is looked up when the box is laid out, so the button answers to the fire key set at
    // that time.
    ok->hotKey = kiv->pKivInput->keyToChar(SavedOptions::fireKey());
    addLast(ok);
  }
}
