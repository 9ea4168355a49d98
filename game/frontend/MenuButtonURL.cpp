/*
 * Runs the ordinary click, hands the page to the game object if there is one, and sets the quit
 * flag in either case.
 */
#include "game/frontend/MenuButtonURL.h"

#include "engine/screen/ContextManager.h"
#include "game/core/GameGlobal.h"

MenuButtonURL::MenuButtonURL(float x, float y, float z, const std::string& caption,
                             const std::string& description, const std::string& page)
    : MenuButton(x, y, z, caption, description), url(page) {}

void MenuButtonURL::onClick() {
  MenuButton::onClick();
  if (GameGlobal::running != nullptr) GameGlobal::running->setExitPage(url);
  ContextManager::running->bQuit = true;
}
