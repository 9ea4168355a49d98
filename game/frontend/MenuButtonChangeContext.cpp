/*
 * Runs the ordinary click first, then pushes the target on the running screen stack. The target
 * may be filled in after construction, but must be set before the first click.
 */
#include "game/frontend/MenuButtonChangeContext.h"

#include "engine/core/ErrorManager.h"
#include "engine/screen/ContextManager.h"

MenuButtonChangeContext::MenuButtonChangeContext(float x, float y, float z, const std::string& caption,
                                                 const std::string& description, Context* target)
    : MenuButton(x, y, z, caption, description), pTarget(target) {}

void MenuButtonChangeContext::onClick() {
  MenuButton::onClick();
  KIV_AT_LINE(19, KIV_ASSERT_AS(pTarget != nullptr, "newContext!=NULL"));
  ContextManager::running->push(pTarget);
}
