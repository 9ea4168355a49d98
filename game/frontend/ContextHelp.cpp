/*
 * Builds the whole help page in its constructor: a title, two web buttons and Back, placed from
 * the centre of the screen. The buttons carry their own targets, so the class adds no tick or
 * drawing of its own.
 */
#include "game/frontend/ContextHelp.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TimedText.h"
#include "engine/net/HTTPfile.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuButtonURL.h"

namespace {
constexpr int kBackText = 9;
}  // namespace

ContextHelp::ContextHelp() {
  // ContextGameMode pushes this page without keeping a pointer, so it has to be deleted when it is
  // popped.
  bDeleteWhenPopped = true;
  pBefore = ContextStarfield::running;
  // Converting before halving keeps the half of an odd size: 1025 gives 512.5.
  const float halfWidth = static_cast<float>(kiv->pKivGraphics->fovWidth) / 2;
  const float halfHeight = static_cast<float>(kiv->pKivGraphics->fovHeight) / 2;
  auto* title = new TimedText(0, halfHeight - 50, 0, "Help",
                              kiv->pResourceManager->get<FontQuad>("fontLarge"), 0xFFFFFFFF);
  title->printFlags = FontQuad::CENTRED | FontQuad::MIDDLE;
  addLast(title);
  addLast(new MenuButtonURL(0, 50, 0, "Documentation", "Browse the game documentation", "./readme.htm"));
  addLast(new MenuButtonURL(0, 0, 0, "On-line help", "Help on Ostrand studios' website",
                            HTTPfile::getWebPage("/vq4/onlinehelp.php")));
  auto* back =
      new MenuButtonClose(100 - halfWidth, 40 - halfHeight, 0, Language::current().get(kBackText), "");
  back->setWidth(128);
  addLast(back);
}

ContextHelp::~ContextHelp() = default;
