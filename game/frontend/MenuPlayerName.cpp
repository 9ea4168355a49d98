/*
 * Rebuilds the greeting from the current profile's name each tick, then tests the pointer and
 * opens screens through the two makers. It keeps no copy of the name, so a change of profile shows
 * at the next tick.
 */
#include "game/frontend/MenuPlayerName.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TimedText.h"
#include "engine/input/KivInput.h"
#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuItem.h"

namespace {
constexpr int kHintText = 117;      // "Click here to change players."
constexpr int kGreetingText = 118;  // "Hello, %s!"
}  // namespace

// Both makers must hold a function, since tick calls them without a test and an empty
// std::function throws.
MenuPlayerName::MenuPlayerName(ScreenMaker makeProfileList, ScreenMaker makeNameEntry)
    : makeProfileList(std::move(makeProfileList)), makeNameEntry(std::move(makeNameEntry)) {
  ResourceManager* resources = kiv->pResourceManager;
  const float top = static_cast<float>(kiv->pKivGraphics->fovHeight) / 2;
  pGreeting = new TimedText(0, top - 250, 0, "", resources->get<FontQuad>("fontMedium"), 0xFF80C0FF);
  pGreeting->bShadow = false;
  addLast(pGreeting);
  auto* hint = new TimedText(0, top - 280, 0, Language::current().get(kHintText),
                             resources->get<FontQuad>("fontSmall"), 0xFF406080);
  hint->bShadow = false;
  addLast(hint);
}

MenuPlayerName::~MenuPlayerName() = default;

void MenuPlayerName::tick(double time, double dt) {
  ProfileManager* profiles = ProfileManager::running;
  // Without a profile manager the greeting is filled in with an empty name.
  const std::string name = profiles != nullptr ? profiles->getName(profiles->currentProfile) : std::string();
  pGreeting->text = Language::fillIn(Language::current().get(kGreetingText), name);
  KivBase::tick(time, dt);
  Renderable::Vec3 mouse;
  const float y = pGreeting->position.y;
  // The area is 200 wide and reaches 36 down from the greeting's y, whatever the length of the
  // name. At field height 600 the greeting stands at 50, so y from just above 14 up to 50 counts.
  const bool hovered =
      MenuItem::currentMouse(&mouse) && mouse.x >= -100 && mouse.x < 100 && mouse.y <= y && mouse.y > y - 36;
  pGreeting->colour = hovered ? 0xFFFFFFFF : 0xFF80C0FF;
  if (hovered && kiv->pKivInput->isMouseClicked()) ContextManager::running->push(makeProfileList());
  // This is checked each tick and after the click, so if both screens open at once the name entry
  // is pushed last.
  if (profiles != nullptr && !profiles->isUsed(profiles->currentProfile))
    ContextManager::running->push(makeNameEntry());
}
