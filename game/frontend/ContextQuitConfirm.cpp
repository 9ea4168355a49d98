/*
 * Sets a question window and two closing buttons over the screen beneath. The buttons do the work
 * themselves: the flag given to each says whether the context below closes as well, so no tick
 * code is needed here.
 */
#include "game/frontend/ContextQuitConfirm.h"

#include <cctype>

#include "engine/screen/ContextManager.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuWindow.h"

namespace {

constexpr int kQuestionText = 2, kYesText = 3, kNoText = 4;

// Typing the first letter of the caption clicks it.
MenuButtonClose* answer(float y, const char* caption, bool closeBelow) {
  auto* button = new MenuButtonClose(0, y, 0, caption, "", closeBelow);
  button->setWidth(192);
  // "Yes" gives 'y'. The cast to unsigned char matters because tolower is undefined for negative
  // values, which accented letters can have.
  button->hotKey = static_cast<char>(std::tolower(static_cast<unsigned char>(caption[0])));
  return button;
}

}  // namespace

ContextQuitConfirm::ContextQuitConfirm() {
  const Language& l = Language::current();
  addLast(new MenuWindow(0, 0, 0, l.get(kQuestionText), 384, 256, true));
  pYesButton = answer(0, l.get(kYesText), true);
  addLast(pYesButton);
  pNoButton = answer(-50, l.get(kNoText), false);
  addLast(pNoButton);
}

ContextQuitConfirm::~ContextQuitConfirm() = default;

void ContextQuitConfirm::renderContents() {
  // Without a running manager the dialog is drawn alone.
  if (ContextManager::running != nullptr) ContextManager::running->renderBeneath(*this);
  Context::renderContents();
}
