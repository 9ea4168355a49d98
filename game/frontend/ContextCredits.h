// The credits over the menus' stars: the version in the bottom right corner and the credits
// climbing the screen; the screen ends after 119 s, or sooner on Fire, a mouse button or Escape.
#pragma once

#include "engine/screen/Context.h"

class ContextScroller;

class ContextCredits : public Context {
 public:
  ContextCredits();
  ~ContextCredits() override;

  ContextScroller* pScroller;  // a child
};
