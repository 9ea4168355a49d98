/*
 * Updates the display's values in tickContents and draws them in renderContents; on a machine that
 * is not a client both return at once, and without a local player they do no more than the base
 * class. Drawing goes through panelItems, which turns the player, the controller and the bars into
 * a flat list of items that renderContents draws in order. The two halves share the score roll,
 * the bars, the scoreboard column and the banner list, so what a tick changes shows in the next
 * frame.
 */
#include "game/frontend/ContextHUD.h"

#include <algorithm>

#include "engine/audio/Sound.h"
#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"
#include "game/frontend/Language.h"
#include "game/weapons/BonusBanner.h"
#include "game/weapons/Weapon.h"

KIV_REGISTER_CLASS(ContextHUD, Context, Hashed, &RuntimeClass::make<ContextHUD>);

namespace {

FontQuad* font(const char* name) {
  return kiv->pResourceManager->get<FontQuad>(name);
}

Texture* texture(const char* name) {
  return kiv->pResourceManager->get<Texture>(name);
}

// The origin is mid-screen: the left edge lies at -halfWidth() and the top at +halfHeight().
float halfWidth() {
  return displayField().fovWidth / 2.0f;
}

float halfHeight() {
  return displayField().fovHeight / 2.0f;
}

bool onClient() {
  return currentNetRole != nullptr && currentNetRole->isClient();
}

PlayerInfo* localPlayer() {
  RootObject* root = RootObject::current();
  return root != nullptr ? root->findLocalPlayerInfo() : nullptr;
}

PlayerObject* shipOf(const PlayerInfo& player) {
  return static_cast<PlayerObject*>(player.ship.get());
}

}  // namespace

// The order of the lines must match kNumbers in getLine: the first three are placed from the
// centre, the last two 30 and 10 units above the bottom edge.
ContextHUD::ContextHUD()
    : lines{{font("fontMedium"), 0.0f, 105.0f, 0.0f, true},
            {font("fontLarge"), 0.0f, 50.0f, 0.0f, true},
            {font("fontMedium"), 0.0f, 10.0f, 0.0f, true},
            {font("fontSmall"), 0.0f, 30.0f - halfHeight(), 0.0f, false},
            {font("fontSmall"), 0.0f, 10.0f - halfHeight(), 0.0f, false}},
      scoreRoll(0, static_cast<float>(ROLL_SPEED), true, false),
      heatBar(texture("hud"), -1, 2),
      healthBar(texture("progressBoss"), 0, 1),
      fontSmall(font("fontSmall")),
      fontMedium(font("fontMedium")),
      scorePanel(kiv->pResourceManager->get<Skin>("hud:0")),
      counterPanel(kiv->pResourceManager->get<Skin>("hud:1")),
      scoreboardPlate(kiv->pResourceManager->get<Skin>("scoreboard:0")) {
  // The lines are array members, not heap objects, so none may delete itself once its text is
  // gone.
  for (AnimatedText& line : lines) line.bDeleteWhenEmpty = false;
  heatBar.setPosition(-halfWidth() + 172.0f, halfHeight() - 14.0f, 0.0f);
  healthBar.setPosition(0.0f, halfHeight() - 15.0f, 0.0f);
}

ContextHUD::~ContextHUD() = default;

void ContextHUD::addBanner(BonusBanner* banner) {
  banners.addLast(banner);
}

// Maps the callers' line numbers to array slots: 8 gives lines[3], while 4 gives null.
AnimatedText* ContextHUD::getLine(int line) {
  static constexpr int kNumbers[LINE_COUNT] = {1, 2, 3, 8, 9};
  for (int i = 0; i < LINE_COUNT; ++i) {
    if (kNumbers[i] == line) return &lines[i];
  }
  return nullptr;
}

void ContextHUD::tickContents(double t, double step) {
  if (!onClient()) return;
  Context::tickContents(t, step);
  PlayerInfo* player = localPlayer();
  if (player == nullptr) return;
  // Each column shows for three seconds: at t = 7.5 the quotient is 2.5, cut to 2, which is the
  // ping; at 9 it is back to the score.
  scoreboardColumn = static_cast<int32_t>(static_cast<int64_t>(t / 3.0) % 3);
  tickBanners(t, step);

  // The roll aims 3 above the score and shownScore caps it, so the real score is reached a little
  // before the roll ends. The target is set only when it changes, since setting it every tick
  // would keep restarting the roll.
  int64_t target = int64_t{player->score} + 3;
  if (target != rollTarget) {
    rollTarget = target;
    scoreRoll.setTarget(static_cast<float>(target), 0.0f);
  }
  scoreRoll.tick(t, step);

  PlayerObject* ship = shipOf(*player);
  if (ship != nullptr) {
    heatBar.setValue(1.0f - ship->blaster);
    heatBar.colour = ship->bOverheated ? OVERHEATED_COLOUR : 0xFFFFFFFF;
  }
  GameController* gc = GameController::current();
  // Before anything has spawned the divisor would be zero; the bar then keeps its last value.
  if (gc != nullptr && gc->waveStats.enemyHealthSpawned > 0)
    healthBar.setValue(static_cast<float>(gc->waveStats.damageDealt) /
                       static_cast<float>(gc->waveStats.enemyHealthSpawned));
  if (ship != nullptr) {
    // Two thresholds keep the beep from repeating while the level hovers: falling from 0.2 to 0.14
    // beeps once, going back to 0.2 and down again is silent, and only a rise above 0.3 arms it
    // again.
    if (ship->blaster > 0.3f) bOverheatWarningArmed = true;
    if (ship->blaster < 0.15f && bOverheatWarningArmed) {
      playSoundLocal(kiv->pResourceManager->get<Sound>("overheatBeep"));
      bOverheatWarningArmed = false;
    }
  }
  for (AnimatedText& line : lines) line.tick(t, step);
}

void ContextHUD::tickBanners(double t, double step) {
  int i = 0;
  for (KivBase* b = banners.firstChild(); b != nullptr && i < SHOWN_BANNERS; b = b->nextSibling(), ++i) {
    auto* banner = static_cast<BonusBanner*>(b);
    // Banners stand 30 units apart and move by whole units: with i = 2 and a scroll of 12.6, the
    // height is halfHeight() + 12 - 50 - 60.
    banner->basePosition = {-halfWidth(),
                            static_cast<float>(static_cast<int>(bannerScroll)) + halfHeight() - 50.0f -
                                30.0f * static_cast<float>(i),
                            0.0f};
    banner->tick(t, step);
  }
  // Once the scroll passes 30, the second banner has risen to the first one's place. Deleting the
  // oldest and zeroing the scroll together makes it the first without a jump. This comes after the
  // loop, which still walks the list.
  KivBase* oldest = banners.firstChild();
  if (oldest != nullptr && oldest->timeInState > 1.0) {
    bannerScroll += static_cast<float>(30.0 * step);
    if (bannerScroll > 30.0f) {
      bannerScroll = 0.0f;
      delete oldest;  // which unlinks it
    }
  }
}

// A finished roll gives the stored integer, free of float rounding, provided the score has not
// changed since the last tick. Until then the roll is cut to a whole number and capped: for a
// score of 500, a roll at 501.7 shows 500. A score that drops shows at once.
int32_t ContextHUD::shownScore(const PlayerInfo& player) const {
  if (scoreRoll.progress >= 1.0f && rollTarget == int64_t{player.score} + 3) return player.score;
  return static_cast<int32_t>(std::min(static_cast<int64_t>(scoreRoll.value), int64_t{player.score}));
}

// The cut goes by length, not width: a name of 20 bytes that is too wide keeps its first 10 and
// gains three dots.
std::string ContextHUD::fittedName(const std::string& name) const {
  if (static_cast<float>(fontSmall->measure(name, false).width) <= NAME_WIDTH) return name;
  return name.substr(0, name.size() / 2) + "...";
}

// Draws nothing itself. The items point at the bars of this object and at shared skins and fonts,
// so the list is meant for the current frame.
std::vector<ContextHUD::Item> ContextHUD::panelItems(const PlayerInfo& player) {
  const float w = halfWidth(), h = halfHeight();
  const Language& language = Language::current();
  std::vector<Item> items;
  auto sprite = [&items](Skin* skin, float x, float y) {
    items.push_back({.sprite = skin, .at = {x, y, 0}});
  };
  auto text = [&items](FontQuad* f, std::string s, float x, float y, uint32_t colour, uint32_t flags) {
    items.push_back({.font = f, .text = std::move(s), .at = {x, y, 0}, .colour = colour, .flags = flags});
  };
  auto bar = [&items](HudBar& b) { items.push_back({.bar = &b}); };

  sprite(scorePanel, -w, h);
  text(fontMedium, language.formatInteger(shownScore(player)), -w + 95.0f, h - 2.0f, 0xFFFFFFFF,
       FontQuad::RIGHT_ALIGNED);
  bar(heatBar);
  GameController* gc = GameController::current();
  if (gc != nullptr && gc->showHealthBar()) {
    bar(healthBar);
    if (healthBar.value > 0.0f)
      text(fontSmall, Kiv::format("%.1lf%%", static_cast<double>(healthBar.value) * 100.0),
           healthBar.position.x, healthBar.position.y, 0xFFFFFFFF, FontQuad::CENTRED | FontQuad::MIDDLE);
  }

  // The panel starts 66 units left of the screen edge, so an offset of 96 puts the lives 30 units
  // inside it. Offsets are fixed: without a weapon its slot stays blank and the food does not
  // move.
  const float x = -w - 66.0f, y = -h;
  sprite(counterPanel, x, y);
  auto counter = [&](int32_t value, float offset) {
    text(fontSmall, Kiv::format("%d", value), x + offset, y + 6.0f, COUNTER_COLOUR, FontQuad::BOTTOM);
  };
  counter(player.lives, 96.0f);
  counter(player.missiles, 136.0f);
  PlayerObject* ship = shipOf(player);
  if (Weapon* weapon = ship != nullptr ? ship->getWeapon() : nullptr) counter(weapon->powerLevel, 176.0f);
  counter(player.food, 216.0f);

  RootObject* root = RootObject::current();
  // The net role is used without a test here; renderContents has already made sure through
  // onClient() that there is one.
  if (currentNetRole->gameType != NetRole::GAME_LOCAL && root != nullptr) {
    std::vector<const PlayerInfo*> records;
    KivBase* players = root->getPlayers();
    for (KivBase* c = players != nullptr ? players->firstChild() : nullptr; c != nullptr;
         c = c->nextSibling())
      if (c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord))
        records.push_back(static_cast<PlayerInfo*>(c));
    // The players are collected first because the plate's height position depends on their number:
    // three players and the header make four rows, h - 80.
    sprite(scoreboardPlate, w - 210.0f, h - 20.0f * static_cast<float>(records.size() + 1));
    static const char* const kHeaders[3] = {"Score", "Lives", "Ping"};
    text(fontSmall, kHeaders[scoreboardColumn], w - 201.0f, h - 2.0f, SCOREBOARD_COLOUR, 0);
    float row = h - 2.0f;
    for (const PlayerInfo* p : records) {
      row -= 20.0f;
      text(fontSmall, fittedName(p->name), w - 201.0f, row, SCOREBOARD_COLOUR, 0);
      // The ping is held in seconds: 0.25 prints as 250ms.
      std::string value = scoreboardColumn == 0 ? language.formatInteger(p->score)
                          : scoreboardColumn == 1
                              ? Kiv::format("%d", p->lives)
                              : Kiv::format("%dms", static_cast<int32_t>(p->ping * 1000.0f));
      text(fontSmall, std::move(value), w - 1.0f, row, SCOREBOARD_COLOUR, FontQuad::RIGHT_ALIGNED);
    }
  }

  if ((kiv->debugLevel & 0x100) != 0 && gc != nullptr) {
    text(fontSmall,
         Kiv::format("planet %d (%.2lf%%)", gc->chapter, static_cast<double>(gc->chapterProgress) * 100.0),
         0.0f, 290.0f, 0xFFFFFFFF, FontQuad::CENTRED);
    text(fontSmall,
         Kiv::format("wave %d (%.2lf%%)", gc->waveNumber, static_cast<double>(gc->gameProgress) * 100.0),
         0.0f, 270.0f, 0xFFFFFFFF, FontQuad::CENTRED);
    text(fontSmall, Kiv::format("waveInPlanet %d", gc->waveIndex), 0.0f, 250.0f, 0xFFFFFFFF,
         FontQuad::CENTRED);
  }
  return items;
}

void ContextHUD::renderContents() {
  if (!onClient()) return;
  Context::renderContents();
  PlayerInfo* player = localPlayer();
  if (player == nullptr) return;
  for (KivBase* b = banners.firstChild(); b != nullptr; b = b->nextSibling()) {
    // A banner still at time zero has not had its turn in tickBanners, which gives it its place,
    // so it is not drawn yet.
    if (b->timeInState != 0.0) b->render();
  }
  for (const Item& item : panelItems(*player)) {
    if (item.sprite != nullptr) item.sprite->renderAt(item.at.x, item.at.y, item.at.z, item.colour);
    if (item.bar != nullptr) item.bar->render();
    if (item.font != nullptr)
      item.font->printAt(item.at.x, item.at.y, item.at.z, item.colour, item.flags, item.text);
  }
  // Drawn last, so the messages lie over the panels and banners.
  for (AnimatedText& line : lines) line.render();
}
