/*
 * The constructor lays out the page around the middle of the screen, and the tick turns clicks
 * into new screens on the stack. Start, high scores and credits are polled here and get a fresh
 * screen per click, while the options button is given an existing screen to open. The menu does
 * not finish itself when it pushes one, so it stays beneath and is there again afterwards.
 */
#include "game/frontend/ContextMainMenu.h"

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/net/HTTPfile.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/ContextCredits.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuButtonChangeContext.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuButtonURL.h"
#include "game/frontend/MenuPlayerName.h"
#include "game/frontend/MenuScreens.h"
#include "game/weapons/Logo.h"

namespace {

constexpr int kQuitText = 14, kStartText = 93, kHighScoresText = 94, kOptionsText = 96, kCreditsText = 125;

// Returns the button it was given, so that a width can be set inside the call that adds the
// button.
MenuButton* wideButton(MenuButton* button, int width) {
  button->setWidth(width);
  return button;
}

}  // namespace

ContextMainMenu::ContextMainMenu(Context* snow, Context* options) {
  const Language& l = Language::current();
  // The origin is the middle of the screen with y upwards, so half the size is the distance to an
  // edge: at a height of 600, 40 - halfHeight is -260, 40 above the bottom.
  const float halfWidth = static_cast<float>(kiv->pKivGraphics->fovWidth) / 2;
  const float halfHeight = static_cast<float>(kiv->pKivGraphics->fovHeight) / 2;
  bEscapeOpensMenu = true;
  pBefore = ContextStarfield::running;
  pAfter = snow;

  auto* title = new Logo(true);
  title->setScaleXY(0.75f);
  title->setPosition(0, halfHeight - 100, 0);
  addLast(title);
  pStartButton = new MenuButton(0, -50, 0, l.get(kStartText), "");
  addLast(pStartButton);
  // The two functions are handed over uncalled, so building the menu creates neither screen.
  addLast(new MenuPlayerName(&MenuScreens::newProfileList, &MenuScreens::newNameEntry));
  pHighScoresButton = new MenuButton(0, -100, 0, l.get(kHighScoresText), "");
  addLast(pHighScoresButton);
  addLast(new MenuButtonChangeContext(0, -150, 0, l.get(kOptionsText), "", options));
  pCreditsButton = new MenuButton(0, -200, 0, l.get(kCreditsText), "");
  addLast(pCreditsButton);
  auto* website = new MenuButtonURL(halfWidth - 100, 40 - halfHeight, 0, "Website", "Visit official website",
                                    HTTPfile::getWebPage("/"));
  addLast(wideButton(website, 128));
  addLast(wideButton(new MenuButtonClose(100 - halfWidth, 40 - halfHeight, 0, l.get(kQuitText), ""), 128));
}

ContextMainMenu::~ContextMainMenu() = default;

void ContextMainMenu::tickContents(double time, double dt) {
  // The children go first, so a click that a button registers in this tick opens its screen in the
  // same frame.
  Context::tickContents(time, dt);
  ContextManager* stack = ContextManager::running;
  if (pStartButton->takeClicked()) stack->push(MenuScreens::newGameMode());
  if (pHighScoresButton->takeClicked()) stack->push(MenuScreens::newHighScores());
  if (pCreditsButton->takeClicked()) stack->push(new ContextCredits());
}
