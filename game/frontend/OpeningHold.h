// The test setting VQ4_HOLD_OPENING (any value): the studio logo stands lit once it has faded in,
// and the intro on its stars before its first line, each until Fire, a mouse button or Escape
// ends it, so that a test driving the real window sees them however slow the machine is. A
// player's game never has it.
#pragma once

bool openingHeld();
