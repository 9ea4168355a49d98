// The heads-up display of a headless session, the server and its clients in one process: what each
// client's display shows of the real game controller and players, and, read back from the device,
// where its panels stand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/frontend/ContextHUD.h"
#include "game/weapons/BonusBanner.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"

namespace {

using Item = ContextHUD::Item;

// A session held at its start (no story, no waves) whose players have joined on every machine.
struct Hud {
  // Adds one client per name and runs the session until all have joined, so a test begins with the
  // players already in the game. The default game type is the local one; a test that needs the
  // scoreboard passes GAME_LAN.
  explicit Hud(const std::vector<std::string>& names, int32_t gameType = NetRole::GAME_LOCAL)
      : engine(kWindowedConfig), session(clock, engine, 21, LossyLink::Faults{}, 4, false, gameType) {
    for (const std::string& name : names) session.addClient(Session::playerNamed(name));
    size_t count = names.size();
    // A constructor can't use ASSERT, so the outcome is kept here and each test asserts it first.
    // It stays false if the players aren't all in within 10 seconds, and the helpers below would
    // then reach for players or ships that may not exist.
    joined = session.runUntil(
        [&] {
          if (!session.allConnected()) return false;
          for (const auto& c : session.clients) {
            RootObject* root = rootOf(*c);
            // Counting players isn't enough: a client must also hold its own ship, since tests go
            // through the player's record to the ship.
            if (root->countPlayers() != static_cast<int>(count) || shipOf(*c, c->hostUID) == nullptr)
              return false;
          }
          return true;
        },
        10.0);
  }

  Client& client(size_t i = 0) { return *session.clients.at(i); }
  // Only fetches the display and doesn't switch roles. Code that calls into it must hold an OnRole
  // for the same role, as items, shownScore and draw do.
  ContextHUD* hud(NetRole& role) { return rootOf(role)->getGameController()->getHud(); }
  // The server's record of client i's player, found by the client's hostUID. Tests change this one
  // and let the session carry the change over; localPlayer is the same player as the client itself
  // sees it, so it lags until frames have run.
  PlayerInfo* serverPlayer(size_t i = 0) { return playerOf(*session.server, client(i).hostUID); }
  PlayerInfo* localPlayer(size_t i = 0) { return playerOf(client(i), client(i).hostUID); }
  // Runs on the server as its own code would.
  void onServer(const std::function<void()>& f) {
    // The role is in force for as long as this object lives, so f must run inside its scope.
    OnRole on(*session.server);
    f();
  }
  // The list is built afresh on each call and returned by value. spriteOf and textAt return
  // pointers into it, so keep the list in a variable whenever the item found is read later; a
  // temporary will do only for a comparison with null in the same expression.
  std::vector<Item> items(size_t i = 0) {
    OnRole on(client(i));
    return hud(client(i))->panelItems(*localPlayer(i));
  }
  int32_t shownScore(size_t i = 0) {
    OnRole on(client(i));
    return hud(client(i))->shownScore(*localPlayer(i));
  }
  // The client's display drawn alone on black.
  Picture draw(size_t i = 0) {
    plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
    // Cleared to opaque black so that every pixel with any colour in it was drawn by the display.
    // The pixel tests rest on this.
    device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
    device->beginScene();
    {
      OnRole on(client(i));
      hud(client(i))->render();
    }
    device->endScene();
    return readBackBuffer();
  }

  // Members are built in this order. The session is given the clock and the engine, so both must
  // be declared before it, and they outlive it on destruction.
  FakeClock clock;
  TestEngine engine;
  Session session;
  bool joined = false;
};

Skin* skinNamed(const char* name) {
  return kiv->pResourceManager->get<Skin>(name);
}

// Matches by pointer, not by name: the item must hold the very Skin the resource manager returns
// for this name. Gives the first match, or null if there is none.
const Item* spriteOf(const std::vector<Item>& items, const char* name) {
  for (const Item& item : items)
    if (item.sprite == skinNamed(name)) return &item;
  return nullptr;
}

// Compares positions exactly, without tolerance. This works because the expected places are whole
// numbers that a float holds exactly, such as -400 + 95 = -305 and 300 - 2 = 298. Any drift in the
// layout shows up as a null result.
const Item* textAt(const std::vector<Item>& items, float x, float y) {
  for (const Item& item : items)
    if (item.font != nullptr && item.at.x == x && item.at.y == y) return &item;
  return nullptr;
}

}  // namespace

TEST(ContextHUD, TheScoreRollsUpOverEightTenthsOfASecondAndEndsAtExactlyTheScore) {
  Hud h({"Ann"});
  ASSERT_TRUE(h.joined);
  h.session.run(0.5);
  EXPECT_EQ(h.shownScore(), 0);
  h.onServer([&] { h.serverPlayer()->addScore(5000); });
  std::vector<int32_t> shown;
  // 150 frames of 0.01 s make 1.5 s, enough for the points to reach the client and for the whole
  // 0.8 s roll.
  for (int frame = 0; frame < 150; ++frame) {
    h.session.frame();
    shown.push_back(h.shownScore());
  }
  // The frame that brought the points set the roll off; each frame moves it 1.25 x 0.01 on.
  size_t first = 0;
  while (first < shown.size() && shown[first] == 0) ++first;
  // Keeps the indices below, up to first + 79, inside the list, with frames to spare after the
  // roll's end. It also fails here if the score never moved.
  ASSERT_LT(first + 90, shown.size());
  for (size_t i = 1; i < shown.size(); ++i) {
    EXPECT_LE(shown[i], 5000) << "never above the real score, frame " << i;
    EXPECT_GE(shown[i], shown[i - 1]) << "frame " << i;
  }
  // Frame first has made one step of 0.0125, so first + 39 has made 40: 40 x 0.0125 = 0.5, or 2500
  // points. One step is worth 62.5 points, so the tolerance of 100 allows for one frame either
  // way.
  EXPECT_NEAR(shown[first + 39], 2500, 100) << "half way at 0.4 s";
  EXPECT_LT(shown[first + 77], 5000) << "still rolling before 0.8 s";
  // The 80th step brings the progress to 80 x 0.0125 = 1, and from there the score must show
  // exactly. At first + 77 it was 78 steps, 0.975, or about 4875.
  for (size_t i = first + 79; i < shown.size(); ++i) EXPECT_EQ(shown[i], 5000) << "frame " << i;
  std::vector<Item> items = h.items();
  const Item* digits = textAt(items, -400.0f + 95.0f, 300.0f - 2.0f);
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(digits->text, "5,000");
  EXPECT_EQ(digits->flags, FontQuad::RIGHT_ALIGNED);
}

// A float holds every whole number only up to 2^24: the roll's end is the score itself.
TEST(ContextHUD, AScoreBeyondWhatAFloatHoldsShowsExactlyOnceTheRollHasRun) {
  Hud h({"Ann"});
  ASSERT_TRUE(h.joined);
  // 134,217,729. Floats of this size are 16 apart, so it rounds to 134,217,728, and a display that
  // only went through a float would be one point short.
  const int32_t score = (1 << 27) + 1;
  h.onServer([&] { h.serverPlayer()->setScore(score); });
  ASSERT_TRUE(h.session.runUntil([&] { return h.localPlayer()->score == score; }, 2.0));
  // Half a second takes the roll to about 0.5 x 1.25 = 0.625, still short of the score; the second
  // half takes it past 1.
  h.session.run(0.5);
  EXPECT_LT(h.shownScore(), score);
  h.session.run(0.5);
  EXPECT_EQ(h.shownScore(), score);
  // 134,217,730 rounds to the same float as the score before it, so a change can't be noticed by
  // comparing float targets.
  h.onServer([&] { h.serverPlayer()->setScore(score + 1); });
  h.session.run(1.0);
  EXPECT_EQ(h.shownScore(), score + 1) << "a point more rolls too, though the float target stays";
}

TEST(ContextHUD, TheCountersShowLivesMissilesPowerAndFoodAtTheirPlaces) {
  Hud h({"Ann"});
  ASSERT_TRUE(h.joined);
  h.onServer([&] {
    PlayerInfo* p = h.serverPlayer();
    p->setLives(3);
    p->setSuperWeaponCount(7);
    p->setFood(12);
    // The weapon's 4 is what the third counter, power, must show. All four values differ, so a
    // swapped pair of counters would be caught.
    static_cast<PlayerObject*>(p->ship.get())->installWeapon(0, 4);
  });
  h.session.run(0.3);
  std::vector<Item> items = h.items();
  const Item* panel = spriteOf(items, "hud:1");
  ASSERT_NE(panel, nullptr);
  // The panel starts 66 units left of the field, so the first counter stands at -466 + 96 = -370,
  // which is 30 units inside the field's left edge. The others follow 40 units apart.
  const float x = -400.0f - 66.0f, y = -300.0f;
  EXPECT_EQ(panel->at.x, x);
  EXPECT_EQ(panel->at.y, y);
  struct Counter {
    float offset;
    std::string text;
  };
  const Counter counters[] = {{96.0f, "3"}, {136.0f, "7"}, {176.0f, "4"}, {216.0f, "12"}};
  for (const Counter& c : counters) {
    const Item* t = textAt(items, x + c.offset, y + 6.0f);
    ASSERT_NE(t, nullptr) << c.offset;
    EXPECT_EQ(t->text, c.text) << c.offset;
    EXPECT_EQ(t->colour, ContextHUD::COUNTER_COLOUR);
    EXPECT_EQ(t->flags, FontQuad::BOTTOM) << "bottom edge 6 above the field's bottom";
  }
  EXPECT_EQ(spriteOf(items, "scoreboard:0"), nullptr) << "a local game has no scoreboard";
}

TEST(ContextHUD, TheBossBarShowsTheShareOfTheWavesHealthDealtAndDebugModeTheWavesPlace) {
  Hud h({"Ann"});
  ASSERT_TRUE(h.joined);
  GameController* gc = rootOf(h.client())->getGameController();
  ContextHUD* hud = h.hud(h.client());
  // The bar is recognised by its address: an item that draws it points at the display's own
  // healthBar.
  auto barShown = [&] {
    for (const Item& item : h.items())
      if (item.bar == &hud->healthBar) return true;
    return false;
  };
  h.session.run(0.1);
  EXPECT_FALSE(barShown()) << "no wave runs";
  EXPECT_EQ(textAt(h.items(), 0.0f, 300.0f - 15.0f), nullptr);
  // The client's controller in a boss wave whose enemies have taken a third of their health.
  gc->state = GameController::WAVE_RUNNING;
  // Written straight into the client's controller; no wave runs on the server. The values differ
  // from one another so that each debug line can be told by its number.
  gc->chapter = 3;
  gc->waveIndex = 9;
  gc->waveNumber = 30;
  gc->chapterProgress = 0.95f;
  gc->gameProgress = 0.25f;
  gc->waveStats.enemyHealthSpawned = 3000;
  gc->waveStats.damageDealt = 1000;
  // The frames let the display work out the bar: 1000 of 3000 dealt gives 1/3, shown as 33.3%.
  h.session.run(0.1);
  EXPECT_TRUE(barShown());
  EXPECT_FLOAT_EQ(hud->healthBar.value, 1.0f / 3.0f);
  std::vector<Item> shown = h.items();
  const Item* share = textAt(shown, 0.0f, 300.0f - 15.0f);
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->text, "33.3%");
  EXPECT_EQ(share->flags, FontQuad::CENTRED | FontQuad::MIDDLE);

  EXPECT_EQ(textAt(h.items(), 0.0f, 290.0f), nullptr);
  kiv->debugLevel = 0x100;
  // No frame runs after the level is set: the debug lines depend on the level at the moment the
  // list is built.
  std::vector<Item> items = h.items();
  const std::pair<float, const char*> lines[] = {
      {290.0f, "planet 3 (95.00%)"}, {270.0f, "wave 30 (25.00%)"}, {250.0f, "waveInPlanet 9"}};
  for (const auto& [y, text] : lines) {
    const Item* line = textAt(items, 0.0f, y);
    ASSERT_NE(line, nullptr) << text;
    EXPECT_EQ(line->text, text);
  }
  kiv->debugLevel = 0;
}

TEST(ContextHUD, InANetworkGameTheScoreboardListsEveryPlayerAndCyclesItsColumnEveryThreeSeconds) {
  Hud h({"Ann", "Bob", "Cy", "Dee"}, NetRole::GAME_LAN);
  ASSERT_TRUE(h.joined);
  // A connection carries at most 15 characters of a name; the record holds 31.
  playerOf(h.client(), h.client(1).hostUID)->name = std::string(30, 'W');
  // Seven digits, to show both thousands separators in the scoreboard's value column.
  h.onServer([&] { h.serverPlayer(2)->setScore(1234567); });
  h.session.run(0.2);
  std::vector<Item> items = h.items();
  const Item* plate = spriteOf(items, "scoreboard:0");
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->at.x, 400.0f - 210.0f);
  // The header and each player take 20 units: 20 + 4 x 20 = 100. With two players it is 60, as the
  // pixel test below expects.
  EXPECT_EQ(plate->at.y, 300.0f - 100.0f) << "four players: 100 units below the top";

  // Reads the scoreboard as it is now, one "name=value" string per row. It uses EXPECT because
  // ASSERT can't return from a lambda that yields a value; the null checks then keep a missing
  // item from being read.
  auto column = [&](const std::string& header) {
    std::vector<std::string> rows;
    std::vector<Item> now = h.items();
    const Item* head = textAt(now, 400.0f - 201.0f, 300.0f - 2.0f);
    EXPECT_NE(head, nullptr);
    if (head != nullptr) {
      EXPECT_EQ(head->text, header);
    }
    for (int row = 1; row <= 4; ++row) {
      float y = 300.0f - 2.0f - 20.0f * static_cast<float>(row);
      const Item* name = textAt(now, 400.0f - 201.0f, y);
      const Item* value = textAt(now, 400.0f - 1.0f, y);
      if (name == nullptr || value == nullptr) {
        // A placeholder keeps the later rows at their index, so a gap shows up in its own place in
        // the comparison.
        rows.push_back("(none)");
        continue;
      }
      EXPECT_EQ(value->flags, FontQuad::RIGHT_ALIGNED);
      EXPECT_EQ(name->colour, ContextHUD::SCOREBOARD_COLOUR);
      rows.push_back(name->text + "=" + value->text);
    }
    return rows;
  };
  // The players in the order the root lists them, which is the order they joined.
  const std::string cut = std::string(15, 'W') + "...";
  EXPECT_EQ(column("Score"), (std::vector<std::string>{"Ann=0", cut + "=0", "Cy=1,234,567", "Dee=0"}));
  double now = h.hud(h.client())->time;
  // The column changes when the display's time passes a multiple of 3. This runs to 0.05 s past
  // the next one: from 1.2 it runs 3.05 - 1.2 = 1.85 s, to 3.05. The small margin keeps the test
  // off the boundary, and the next run of 3 s lands just as far into the following column.
  h.session.run(3.0 * std::floor(now / 3.0) + 3.05 - now);
  EXPECT_EQ(column("Lives"), (std::vector<std::string>{"Ann=5", cut + "=5", "Cy=5", "Dee=5"}));
  h.session.run(3.0);
  std::vector<std::string> pings = column("Ping");
  ASSERT_EQ(pings.size(), 4u);
  for (size_t i = 0; i < pings.size(); ++i) {
    PlayerInfo* p = playerOf(h.client(), h.client(i).hostUID);
    // The ping is in seconds and is cut, not rounded, to whole milliseconds: 0.0426 shows as 42ms.
    // No frame runs between reading the column and this check, so both see the same ping.
    EXPECT_NE(pings[i].find(Kiv::format("=%dms", static_cast<int32_t>(p->ping * 1000.0f))), std::string::npos)
        << pings[i];
  }
}

TEST(ContextHUD, SixQuickBonusesShowFiveBannersAndTheSixthOnceTheOldestHasScrolledAway) {
  Hud h({"Ann"});
  ASSERT_TRUE(h.joined);
  h.onServer([&] {
    // The second argument runs from 4 to 9 and gives the banners different texts. The sixth reads
    // "900", which identifies it once its index has changed.
    for (int i = 0; i < 6; ++i) h.serverPlayer()->giveBonus(7, 4 + i);
  });
  ContextHUD* hud = h.hud(h.client());
  ASSERT_TRUE(h.session.runUntil([&] { return hud->banners.getCount() == 6; }, 2.0));
  // Counts from the oldest banner still in the list, so indices shift when one goes: what was
  // banner(5) becomes banner(4). Returns null past the end.
  auto banner = [&](int i) {
    KivBase* b = hud->banners.firstChild();
    for (int k = 0; k < i && b != nullptr; ++k) b = b->nextSibling();
    return static_cast<BonusBanner*>(b);
  };
  EXPECT_EQ(banner(0)->title, "Multi-kill");
  EXPECT_EQ(banner(5)->text, "900");
  const float plate = banner(0)->skin->width;
  // A quarter of a second in, the plate is a quarter of its width short of its place.
  ASSERT_TRUE(h.session.runUntil([&] { return banner(0)->timeInState >= 0.2495; }, 1.0));
  EXPECT_NEAR(banner(0)->position.x, -400.0f - plate / 4.0f, 0.6f);
  // About 0.55 s in, the slide is over and the plates stand at exactly -400, 30 units apart
  // downwards from 250 to 130. The oldest is still within its second of showing, so the stack
  // hasn't begun to move.
  h.session.run(0.3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(banner(i)->position.x, -400.0f) << i;
    EXPECT_EQ(banner(i)->position.y, 300.0f - 50.0f - 30.0f * static_cast<float>(i)) << i;
  }
  EXPECT_EQ(banner(5)->timeInState, 0.0) << "the sixth waits untouched";
  // The oldest shows for a second, then the stack moves up 30 units a second until it is gone.
  ASSERT_TRUE(h.session.runUntil([&] { return hud->banners.getCount() == 5; }, 3.0));
  EXPECT_EQ(banner(4)->text, "900");
  h.session.run(0.1);
  EXPECT_GT(banner(4)->timeInState, 0.0) << "the sixth now shows";
}

TEST(ContextHUD, TheOverheatBeepSoundsOnceBelowFifteenHundredthsAndIsReArmedAboveThreeTenths) {
  Hud h({"Ann"});
  ASSERT_TRUE(h.joined);
  // The ship's appearance fills its blaster: the charge is held once it is in play.
  auto* ship = static_cast<PlayerObject*>(h.localPlayer()->ship.get());
  ASSERT_TRUE(h.session.runUntil([&] { return ship->state == PlayerObject::IN_PLAY; }, 5.0));
  auto* beep = kiv->pResourceManager->get<Sound>("overheatBeep");
  int beeps = 0;
  // Holds the charge on the server, with recharging off so that it can't climb back over a
  // threshold, and steps frame by frame to count the beeps. A beep is seen as a change of
  // lastPlayTime across a frame.
  auto hold = [&](float charge, double seconds) {
    h.onServer([&] {
      auto* ship = static_cast<PlayerObject*>(h.serverPlayer()->ship.get());
      ship->setBlasterRechargeRate(0.0f);
      ship->setBlaster(charge);
    });
    double end = h.session.now() + seconds;
    while (h.session.now() < end) {
      double before = beep->lastPlayTime;
      h.session.frame();

      if (beep->lastPlayTime != before) ++beeps;
    }
  };
  hold(0.14f, 1.0);
  EXPECT_EQ(beeps, 1) << "held under 0.15: one beep";
  // 0.25 lies between the two thresholds: above 0.15, yet not above 0.3, so the beep stays
  // disarmed and the next drop to 0.14 is silent. Only 0.35 arms it again for the drop to 0.10.
  hold(0.25f, 0.5);
  hold(0.14f, 0.5);
  EXPECT_EQ(beeps, 1) << "not back above 0.3 in between";
  hold(0.35f, 0.5);
  hold(0.10f, 0.5);
  EXPECT_EQ(beeps, 2);
  ContextHUD* hud = h.hud(h.client());
  // Heat is 1 minus the charge. As a half float 0.10 becomes about 0.09998, hence the tolerance.
  EXPECT_NEAR(hud->heatBar.value, 0.9f, 0.001f)
      << "the bar shows the heat (the charge comes as a half float)";
}

TEST(ContextHUD, OnTheServerNothingOfTheDisplayTicksOrDraws) {
  Hud h({"Ann"});
  ASSERT_TRUE(h.joined);
  h.onServer([&] {
    h.serverPlayer()->addScore(700);
    h.serverPlayer()->giveBonus(7, 4);
    rootOf(*h.session.server)->getGameController()->setMessage(2, 0, "Hello", 5.0);
  });
  h.session.run(1.0);
  ContextHUD* server = h.hud(*h.session.server);
  ContextHUD* client = h.hud(h.client());
  EXPECT_EQ(server->scoreRoll.progress, 0.0f);
  // The progress isn't held at 1: a second at 1.25 per second carries it beyond, less the time the
  // points took to arrive.
  EXPECT_GT(client->scoreRoll.progress, 1.0f);
  EXPECT_EQ(server->getLine(2)->firstChild(), nullptr);
  EXPECT_NE(client->getLine(2)->firstChild(), nullptr);
  EXPECT_EQ(server->banners.getCount(), 0) << "banners are the local player's client's";
  EXPECT_EQ(client->banners.getCount(), 1);
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  // The count is taken just before the server's render, so the comparison covers that call alone.
  uint64_t draws = device->stats().draws;
  device->beginScene();
  {
    OnRole on(*h.session.server);
    server->render();
  }
  device->endScene();
  EXPECT_EQ(device->stats().draws, draws);
}

// Read back from the device: the score panel in the top-left corner with the digits right-aligned
// at its slot, the counters in the bottom-left corner, the scoreboard in the top-right corner.
TEST(ContextHUD, ThePanelsStandInTheirCornersWithTheScoresDigits) {
  Hud h({"Ann", "Bob"}, NetRole::GAME_LAN);
  ASSERT_TRUE(h.joined);
  h.onServer([&] { h.serverPlayer()->addScore(5000); });
  h.session.run(1.0);
  Picture p = h.draw();
  // Pixels run from the top-left corner with y down, while the display's units start at the middle
  // with y up: x + 400 and 300 - y. The alpha byte is masked off because the clear sets it
  // everywhere.
  auto lit = [&p](int x, int y) { return (p.at(x, y) & 0x00FFFFFF) != 0; };
  // The texts are white or nearly so; nothing of the panels' art is.
  auto white = [&p](int x, int y) {
    uint32_t c = p.at(x, y);
    return (c >> 16 & 0xFF) >= 0xA0 && (c >> 8 & 0xFF) >= 0xA0 && (c & 0xFF) >= 0xA0;
  };
  // Counts within left to right and top to bottom, the right and bottom edges excluded.
  auto count = [&](int left, int top, int right, int bottom, const std::function<bool(int, int)>& is) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += is(x, y) ? 1 : 0;
    return n;
  };
  Skin* score = skinNamed("hud:0");
  Skin* counters = skinNamed("hud:1");
  Skin* board = skinNamed("scoreboard:0");
  const int sw = static_cast<int>(score->width), sh = static_cast<int>(score->height);
  EXPECT_GT(count(0, 0, sw, sh, lit), sw * sh / 2) << "the score panel from the top-left corner";
  EXPECT_EQ(count(sw + 2, 0, sw + 40, sh, lit), 0) << "and nothing right of it";
  EXPECT_EQ(count(0, sh + 2, 60, sh + 60, lit), 0) << "nor under it";

  // "5,000" in the medium font, its right edge at 95 and its top 2 below the field's top.
  FontQuad* medium = kiv->pResourceManager->get<FontQuad>("fontMedium");
  const int w = medium->measure("5,000", false).width, lh = medium->lineHeight;
  // Looks at the first and last quarter of the text's width, so a number that is shifted or cut
  // short fails even though some white is present.
  EXPECT_GT(count(95 - w, 2, 95 - w + w / 4, 2 + lh, white), 0) << "the first digit at its place";
  EXPECT_GT(count(95 - w / 4, 2, 95, 2 + lh, white), 0) << "the last digit";
  EXPECT_EQ(count(95 - w - 30, 0, 95 - w - 1, sh, white), 0) << "nothing white left of the digits";
  EXPECT_EQ(count(96, 0, sw, sh, white), 0) << "nor right of their edge";

  // The counter panel stands 66 units left of the field, on its bottom edge.
  const int cw = static_cast<int>(counters->width) - 66, ch = static_cast<int>(counters->height);
  EXPECT_GT(count(0, 600 - ch, cw, 600, lit), cw * ch / 2) << "the counters in the bottom-left corner";
  EXPECT_EQ(count(cw + 2, 600 - ch, cw + 40, 600, lit), 0);
  EXPECT_EQ(count(0, 600 - ch - 30, 60, 600 - ch - 2, lit), 0);
  FontQuad* small = kiv->pResourceManager->get<FontQuad>("fontSmall");
  // The slot's 96 less the 66 off screen gives x = 30, and 600 - 6 gives 594. The "5" is the
  // number of lives a player starts with.
  EXPECT_GT(count(30, 594 - small->lineHeight, 30 + small->measure("5", false).width, 594, white), 0)
      << "the lives, their left edge 96 units into the panel and their bottom 6 above the edge";

  // Two players: the scoreboard's bottom 60 units below the top, its right edge at the field's.
  const int bw = static_cast<int>(board->width), bh = static_cast<int>(board->height);
  const int bottom = 60;
  // A plate taller than 60 reaches above the screen, so the top is held at 0 to keep the reads
  // inside the picture.
  EXPECT_GT(count(800 - 210, bottom - bh < 0 ? 0 : bottom - bh, 800 - 210 + bw, bottom, lit), bw * 40)
      << "the scoreboard in the top-right corner";
  EXPECT_EQ(count(800 - 210, bottom + 2, 800, bottom + 40, lit), 0) << "nothing under it";
  EXPECT_EQ(count(800 - 260, 0, 800 - 212, bottom, lit), 0) << "nor left of it";
}

TEST(ContextHUD, TheMessageLinesAndTheBannersShowWhereTheyStand) {
  Hud h({"Ann"});
  ASSERT_TRUE(h.joined);
  h.onServer([&] {
    rootOf(*h.session.server)->getGameController()->setMessage(2, 0, "Vorplets!", 5.0);
    h.serverPlayer()->giveBonus(7, 4);
  });
  // Long enough for the banner to have slid in, and short enough that it hasn't begun to leave.
  h.session.run(0.8);
  Picture p = h.draw();
  auto lit = [&p](int x, int y) { return (p.at(x, y) & 0x00FFFFFF) != 0; };
  auto count = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += lit(x, y) ? 1 : 0;
    return n;
  };
  // Line 2, in the large font, centred on the field's middle with its baseline 50 above it.
  FontQuad* large = kiv->pResourceManager->get<FontQuad>("fontLarge");
  const int w = large->measure("Vorplets!", false).width;
  // The baseline 50 above the middle is row 300 - 50 = 250, and the capitals reach up from there
  // by capHeight. Checking both end quarters proves the centring.
  EXPECT_GT(count(400 - w / 2, 250 - large->capHeight, 400 - w / 2 + w / 4, 250), 20) << "its first letters";
  EXPECT_GT(count(400 + w / 4, 250 - large->capHeight, 400 + w / 2, 250), 20) << "its last";
  EXPECT_EQ(count(400 + w / 2 + 4, 200, 800, 300), 0) << "nothing right of it";
  // The banner's plate at the left edge, its middle 50 below the top.
  Skin* plate = skinNamed("hud:4");
  const int pw = static_cast<int>(plate->width);
  // Ten rows around row 50 across half the plate hold pw / 2 x 10 pixels; more than half of them
  // must be lit.
  EXPECT_GT(count(0, 45, pw / 2, 55), pw / 2 * 5) << "the plate";
  EXPECT_EQ(count(pw + 2, 40, pw + 60, 60), 0) << "nothing right of it";
}
