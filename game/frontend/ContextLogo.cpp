#include "game/frontend/ContextLogo.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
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
}

ContextLogo::~ContextLogo() = default;
