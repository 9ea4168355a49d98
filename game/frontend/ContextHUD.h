// The heads-up display of a running game, built by the game controller on every machine and shown
// on the clients: the five message lines the controller writes (1, 2 and 3 for announcements, 8
// and 9 for the two lines of a tip), the wave's health bar while the controller shows it, and the
// stack of bonus banners at the left edge, which slides up by one banner a second once the oldest
// has shown for a second. The score panel, the counters, the heat bar and the scoreboard, and the
// drawing of the lines and the bar, come with the display's own issue.
#pragma once

#include "engine/screen/Context.h"
#include "game/frontend/AnimatedText.h"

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
  // Line 1, 2, 3, 8 or 9; null for any other number.
  AnimatedText* getLine(int line);

  static constexpr int LINE_COUNT = 5;
  AnimatedText lines[LINE_COUNT];
  // What the health bar shows this frame: whether it is up, and the share of the wave's health left.
  bool bHealthBarShown = false;
  float healthLeft = 0.0f;

  // Owns the banners, the oldest first.
  KivBase banners;
  float bannerScroll = 0.0f;
};
