// The career medals of the current profile: the thirteen medals laid out on the page, each shown
// as often as it was awarded (up to three copies), with its name and award text on pointing at it.
#pragma once

#include "engine/screen/Context.h"

class ContextMedals : public Context {
 public:
  struct Place {
    int medal;
    float x, y;
  };
  // In the order they are made: the campaign trophies first, so the other medals draw over them.
  static const Place PLACES[13];

  ContextMedals();
};
