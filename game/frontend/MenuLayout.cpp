/*
 * Computes the shared positions from the current field size and builds the common parts of a menu
 * page with them. Coordinates have their origin in the middle of the field, with y growing
 * upwards. The add functions hand each new object to the screen and return it for further setup.
 */
#include "game/frontend/MenuLayout.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TimedText.h"
#include "engine/screen/Context.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButtonClose.h"

namespace {

int32_t fovWidth() {
  return kiv->pKivGraphics->fovWidth;
}

int32_t fovHeight() {
  return kiv->pKivGraphics->fovHeight;
}

}  // namespace

float MenuLayout::titleLine() {
  // The halving is done in integers, so positions fall on whole units: a height of 601 gives 300 -
  // 50 = 250.
  return static_cast<float>(fovHeight() / 2 - 50);
}

float MenuLayout::bottomLine() {
  return static_cast<float>(40 - fovHeight() / 2);
}

float MenuLayout::leftColumn() {
  // A field 800 wide puts the left column at -300 and the right one at 300, each 100 in from its
  // edge.
  return static_cast<float>(100 - fovWidth() / 2);
}

float MenuLayout::rightColumn() {
  return static_cast<float>(fovWidth() / 2 - 100);
}

float MenuLayout::halfWidth() {
  return static_cast<float>(fovWidth() / 2);
}

float MenuLayout::quarterWidth() {
  return static_cast<float>(fovWidth() / 4);
}

void MenuLayout::makeMenuPage(Context& screen) {
  screen.bDeleteWhenPopped = true;
  // The pointer is taken once, at this call, so a page made while no star field runs keeps null
  // here.
  screen.pBefore = ContextStarfield::running;
}

TimedText* MenuLayout::addTitle(Context& screen, const std::string& text) {
  auto* title =
      new TimedText(0, titleLine(), 0, text, kiv->pResourceManager->get<FontQuad>("fontLarge"), 0xFFFFFFFF);
  title->printFlags = FontQuad::CENTRED | FontQuad::MIDDLE;
  screen.addLast(title);
  return title;
}

MenuButton* MenuLayout::addBottomButton(Context& screen, MenuButton* button) {
  // Replaces the width the button was constructed with; its position is left as the caller chose
  // it.
  button->setWidth(128);
  screen.addLast(button);
  return button;
}

MenuButton* MenuLayout::addCloseButton(Context& screen, int textId) {
  return addBottomButton(
      screen, new MenuButtonClose(leftColumn(), bottomLine(), 0, Language::current().get(textId), ""));
}

TimedText* MenuLayout::addDescription(Context& screen, float x, float y, const std::string& text) {
  auto* line = new TimedText(x, y, 0, text, kiv->pResourceManager->get<FontQuad>("fontSmall"), 0xFF406080);
  line->printFlags = 0;
  line->bShadow = false;
  screen.addLast(line);
  return line;
}
