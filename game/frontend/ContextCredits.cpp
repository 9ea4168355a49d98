/*
 * Assembles the credits screen from a version line and a scroller; it ends on a key or when its
 * duration runs out, and needs no tick of its own.
 */
#include "game/frontend/ContextCredits.h"

#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TimedText.h"
#include "game/frontend/ContextScroller.h"
#include "game/frontend/ContextStarfield.h"

ContextCredits::ContextCredits() : pScroller(new ContextScroller()) {
  bDeleteWhenPopped = true;
  bExitOnKey = true;
  duration = 119.0;
  pBefore = ContextStarfield::running;
  const KivGraphics* g = kiv->pKivGraphics;
  // Right-aligned 4 units from the right edge and 2 above the bottom: a 1024 x 768 view gives
  // (508, -382).
  auto* version = new TimedText(
      static_cast<float>(g->fovWidth) / 2 - 4, 2 - static_cast<float>(g->fovHeight) / 2, 0,
      std::string("VQ4Yorn v") + GAME_VERSION, kiv->pResourceManager->get<FontQuad>("fontTiny"), 0xFF0080FF);
  version->printFlags = FontQuad::RIGHT_ALIGNED | FontQuad::BOTTOM;
  version->bShadow = false;
  addLast(version);
  pScroller->addCredits();
  addLast(pScroller);
}

ContextCredits::~ContextCredits() = default;
