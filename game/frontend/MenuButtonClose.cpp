/*
 * Runs the ordinary click, then marks screens as finished instead of taking them off the stack
 * itself.
 */
#include "game/frontend/MenuButtonClose.h"

#include "engine/screen/ContextManager.h"

MenuButtonClose::MenuButtonClose(float x, float y, float z, const std::string& caption,
                                 const std::string& description, bool closeBelow)
    : MenuButton(x, y, z, caption, description), bCloseBelow(closeBelow) {}

void MenuButtonClose::onClick() {
  MenuButton::onClick();
  Context* top = ContextManager::running->top();
  if (top == nullptr) return;
  top->bFinished = true;
  // At the bottom of the stack pPrev is null, and only the top is marked.
  if (bCloseBelow && top->pPrev != nullptr) static_cast<Context*>(top->pPrev)->bFinished = true;
}
