// The studio's logo on black, the first screen a player sees: it fades in and out and the screen
// ends after 3.5 s, or at once on Fire, a mouse button or Escape. The test setting
// VQ4_HOLD_OPENING (engine/core/TestEnvironment.h) holds it lit.
#pragma once

#include "engine/screen/Context.h"

class ContextLogo : public Context {
 public:
  ContextLogo();
  ~ContextLogo() override;
};
