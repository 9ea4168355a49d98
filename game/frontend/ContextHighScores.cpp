#include "game/frontend/ContextHighScores.h"

#include "game/frontend/ContextStarfield.h"

ContextHighScores::ContextHighScores() {
  bDeleteWhenPopped = true;
  pBefore = ContextStarfield::running;
}

ContextHighScores::~ContextHighScores() = default;
