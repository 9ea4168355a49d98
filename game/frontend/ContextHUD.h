// The heads-up display of a running game, built by the game controller on every machine and shown
// on the clients: the local player's score (rolling up to each new value), lives, missiles, power
// level and food; the blaster's heat bar with its overheat beep; the wave's health bar while the
// controller shows it; the scoreboard of every player in network games; the stack of bonus
// banners at the left edge, which slides up by one banner a second once the oldest has shown for
// a second; the five message lines the controller writes (1, 2 and 3 for announcements, 8 and 9
// for the two lines of a tip); and, in debug mode, the wave's place in the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/HudBar.h"
#include "engine/screen/Context.h"
#include "game/core/InterpolatedValue.h"
#include "game/frontend/AnimatedText.h"
#include "platform/Math.h"

class BonusBanner;
class FontQuad;
class PlayerInfo;
class Skin;

class ContextHUD : public Context {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int SHOWN_BANNERS = 5;
  static constexpr int LINE_COUNT = 5;
  static constexpr double ROLL_SPEED = 1.25;  // a roll takes 0.8 s
  static constexpr float NAME_WIDTH = 128.0f;
  static constexpr uint32_t COUNTER_COLOUR = 0xC0FFFFFF;
  static constexpr uint32_t SCOREBOARD_COLOUR = 0x8080C0FF;
  static constexpr uint32_t OVERHEATED_COLOUR = 0xFF808080;

  ContextHUD();
  ~ContextHUD() override;

  // Nothing on the server, nor without a local player.
  void tickContents(double time, double dt) override;
  void renderContents() override;

  // The banner waits at the end of the list.
  void addBanner(BonusBanner* banner);
  // Line 1, 2, 3, 8 or 9; null for any other number.
  AnimatedText* getLine(int line);

  // One thing that the panels draw: a sprite, a text or one of the bars, at its place.
  struct Item {
    Skin* sprite = nullptr;
    Renderable* bar = nullptr;
    FontQuad* font = nullptr;
    std::string text{};
    plat::math::Vec3 at{0, 0, 0};
    uint32_t colour = 0xFFFFFFFF;
    uint32_t flags = 0;
  };
  // What the score and counter panels, the bars, the scoreboard and the debug lines draw for the
  // player this frame, in drawing order.
  std::vector<Item> panelItems(const PlayerInfo& player);
  // The score the panel shows: the roll, never above the real score, and the real score once the
  // roll has run.
  int32_t shownScore(const PlayerInfo& player) const;
  // A name as the scoreboard has room for it.
  std::string fittedName(const std::string& name) const;

  AnimatedText lines[LINE_COUNT];
  // Owns the banners, the oldest first.
  KivBase banners;
  int32_t scoreboardColumn = 0;  // 0 score, 1 lives, 2 ping
  InterpolatedValue scoreRoll;
  float bannerScroll = 0.0f;
  HudBar heatBar;
  HudBar healthBar;
  bool bOverheatWarningArmed = true;
  // The roll's target as a whole number: a float holds every score only up to 2^24.
  int64_t rollTarget = 0;
  FontQuad* fontSmall;
  FontQuad* fontMedium;

 private:
  void tickBanners(double time, double dt);

  Skin* scorePanel;
  Skin* counterPanel;
  Skin* scoreboardPlate;
};
