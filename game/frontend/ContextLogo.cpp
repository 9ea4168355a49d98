/*
 * Everything is set up in the constructor: one fading picture and the screen's own duration, which
 * outlasts the picture by a second of plain black.
 */
#include "game/frontend/ContextLogo.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/TestEnvironment.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TimedFade.h"

ContextLogo::ContextLogo() {
  bDeleteWhenPopped = true;
  bExitOnKey = true;
  bShowPointer = false;
  duration = 3.5;
  clearColour = 0xFF000000;
  auto* logo = new TimedFade();
  logo->setSkin(kiv->pResourceManager->get<Skin>("osstudios:0"));
  logo->lifetime = 2.5;
  logo->fadeIn = 0.25;
  logo->fadeOut = 0.5;
  addLast(logo);
  if (testenv::openingHeld()) {
    // The end of the fade-in, 0.25 s, is the first moment at which the picture is fully lit.
    holdAt = logo->fadeIn;
    KIV_LOG("VQ4_HOLD_OPENING: the logo and the intro stand still until a key ends each.");
  }
}

ContextLogo::~ContextLogo() = default;
