#include "game/frontend/ContextGameMode.h"

#include "game/frontend/ContextStarfield.h"

ContextGameMode::ContextGameMode() {
  bDeleteWhenPopped = true;
  pBefore = ContextStarfield::running;
}

ContextGameMode::~ContextGameMode() = default;
