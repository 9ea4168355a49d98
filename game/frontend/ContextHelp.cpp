#include "game/frontend/ContextHelp.h"

#include "game/frontend/MenuLayout.h"

ContextHelp::ContextHelp() {
  MenuLayout::makeMenuPage(*this);
}
