// The heads-up display of a running game, built by the game controller on every machine and shown
// on the clients: here the stack of bonus banners at the left edge, which slides up by one banner
// a second once the oldest has shown for a second. The score panel, the counters, the heat and
// health bars, the scoreboard and the five message lines come with the display's own issue.
#pragma once

#include "engine/screen/Context.h"

class BonusBanner;

class ContextHUD : public Context {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int SHOWN_BANNERS = 5;

  ContextHUD();
  ~ContextHUD() override;

  // Nothing on the server.
  void tickContents(double time, double dt) override;
  void renderContents() override;

  // The banner waits at the end of the list.
  void addBanner(BonusBanner* banner);

  // Owns the banners, the oldest first.
  KivBase banners;
  float bannerScroll = 0.0f;
};
