#include "game/frontend/ContextProfiles.h"

#include "game/frontend/ContextStarfield.h"

ContextProfiles::ContextProfiles() {
  bDeleteWhenPopped = true;
  pBefore = ContextStarfield::running;
}

ContextProfiles::~ContextProfiles() = default;
