#include "game/frontend/ContextProfileName.h"

#include "game/frontend/ContextStarfield.h"

ContextProfileName::ContextProfileName() {
  bDeleteWhenPopped = true;
  pBefore = ContextStarfield::running;
}

ContextProfileName::~ContextProfileName() = default;
