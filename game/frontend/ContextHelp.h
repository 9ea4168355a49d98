// The help page behind the game mode's Help button. For now an empty menu page that Escape closes;
// its title and its two web buttons come with the title screens.
#pragma once

#include "engine/screen/Context.h"

class ContextHelp : public Context {
 public:
  ContextHelp();
};
