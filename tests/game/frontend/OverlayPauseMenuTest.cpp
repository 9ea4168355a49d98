/*
 * Runs a server and two clients in one process, lets Ann pause with Escape, and checks the menu
 * that comes up: its texts, resuming for everybody, quitting for one player, and the picture on
 * Ann's screen. Paused connects the clients and opens the menu in its constructor, then feeds
 * input through a hook that runs before a client's tick. The input state is shared by the process,
 * so the hook decides whose tick sees it. The picture helpers draw one client's screen and count
 * pixels in a rectangle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuWindow.h"
#include "game/frontend/OverlayPauseMenu.h"
#include "support/GameWorld.h"
#include "support/GraphicsFixture.h"
#include "support/InputState.h"
#include "support/Session.h"

namespace {

// Ann and Bob in a game that Ann has paused; Ann's pointer goes where the test puts it.
struct Paused {
  Paused() : ann(s.addClient(Session::playerNamed("Ann"))), bob(s.addClient(Session::playerNamed("Bob"))) {
    EXPECT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
    s.run(0.3);
    // The release comes first for both clients: without it Ann's keys would still be down when
    // Bob's tick reads the same input state. It has to be set before the first annDoes, whose
    // input goes through it.
    s.beforeClientTick = [this](Client& c) {
      releaseInput();
      if (&c != &ann) return;
      pointAt(annPointer[0], annPointer[1]);
      if (annPresses) annPresses();
    };
    annDoes([] { pressKeys({1}); });
    // The menu reaches the two clients through the session, so it is waited for and not expected
    // in the frame of the key.
    EXPECT_TRUE(s.runUntil([&] { return menuOf(ann) != nullptr && menuOf(bob) != nullptr; }, 1.0));
  }
  // Null when the role has no overlay or one of another kind, so the tests also use it to ask
  // whether the menu is up.
  static OverlayPauseMenu* menuOf(NetRole& role) {
    return dynamic_cast<OverlayPauseMenu*>(rootOf(role)->getOverlay());
  }
  // The input lasts one frame. Clearing annPresses afterwards leaves the hook with the release and
  // the pointer alone, so the next press is a new one.
  void annDoes(std::function<void()> input) {
    annPresses = std::move(input);
    s.frame();
    annPresses = nullptr;
  }
  // Ann clicks on a button of her menu.
  void annClicks(const MenuButton& button) {
    annPointer[0] = button.position.x;
    annPointer[1] = button.position.y;
    s.frame();  // the pointer on it first, as a player moves there and then clicks
    annDoes(pressMouseButton);
  }

  // The order matters: the session is built on the clock and the engine, and ann and bob refer to
  // clients that the session has made.
  FakeClock clock;
  TestEngine engine{kWindowedConfig};
  Session s{clock, engine, 9, LossyLink::Faults{}, 4};
  Client& ann;
  Client& bob;
  // Starts far below both buttons, which are at y = 25 and -25.
  float annPointer[2] = {300.0f, -200.0f};
  std::function<void()> annPresses;
};

// A machine's screen drawn on black, as its root draws it.
Picture screenOf(Client& machine, const std::function<void()>& drawing) {
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->clear(0, nullptr, plat::gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
  device->beginScene();
  {
    OnRole on(machine);
    drawing();
  }
  device->endScene();
  return readBackBuffer();
}

// Pixels of the colour in the rectangle of logical points from (x0, y0) to (x1, y1).
int pixelsOf(const Picture& picture, uint32_t colour, float x0, float y0, float x1, float y1) {
  int found = 0;
  // Logical y grows upwards and rows grow downwards, so the loop starts at the upper edge, y1.
  // Both ends count: with y0 equal to y1 it is one row of pixels.
  for (int y = row(y1); y <= row(y0); ++y)
    for (int x = column(x0); x <= column(x1); ++x) found += sameColour(picture.at(x, y), colour) ? 1 : 0;
  return found;
}

// Pixels that are not the same colour in both pictures, over a rectangle given as for pixelsOf; 0
// means that the pictures agree there. Both must have the same size.
int differences(const Picture& a, const Picture& b, float x0, float y0, float x1, float y1) {
  int found = 0;
  for (int y = row(y1); y <= row(y0); ++y)
    for (int x = column(x0); x <= column(x1); ++x) found += sameColour(a.at(x, y), b.at(x, y)) ? 0 : 1;
  return found;
}

}  // namespace

TEST(OverlayPauseMenu, ItsWindowAndButtonsSayWhatTheyDo) {
  Paused p;
  OverlayPauseMenu* menu = Paused::menuOf(p.ann);
  auto* window = dynamic_cast<MenuWindow*>(menu->firstChild());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->caption, "Paused");
  EXPECT_EQ(menu->pResumeButton->caption, "Resume game");
  EXPECT_EQ(menu->pResumeButton->description, "Continue playing");
  EXPECT_FLOAT_EQ(menu->pResumeButton->position.y, 25.0f);
  EXPECT_EQ(menu->pQuitButton->caption, "Quit game");
  EXPECT_EQ(menu->pQuitButton->description, "Leave current game (your progress is saved)");
  EXPECT_FLOAT_EQ(menu->pQuitButton->position.y, -25.0f);
}

TEST(OverlayPauseMenu, ResumeGameEndsThePauseForEverybodyOnceItsGraceIsOver) {
  Paused p;
  GameController* game = rootOf(p.bob)->getGameController();
  // This is Bob's copy of the game, so the time below shows that Ann's click sets his machine
  // going again too.
  const double frozen = game->time;
  p.annClicks(*Paused::menuOf(p.ann)->pResumeButton);
  p.s.run(0.3);
  EXPECT_NE(Paused::menuOf(p.bob), nullptr) << "a click in the menu's first 0.75 s is dropped";
  EXPECT_EQ(game->time, frozen);
  // With the 0.3 s before, the menu is now more than 0.75 s old, and the same click counts.
  p.s.run(0.5);
  p.annClicks(*Paused::menuOf(p.ann)->pResumeButton);
  ASSERT_TRUE(p.s.runUntil([&] { return rootOf(*p.s.server)->getOverlay() == nullptr; }, 1.0));
  // The server has dropped the menu by now; the clients get a moment to follow it.
  p.s.run(0.3);
  EXPECT_EQ(rootOf(p.ann)->getOverlay(), nullptr);
  EXPECT_EQ(rootOf(p.bob)->getOverlay(), nullptr) << "resumed for everybody";
  EXPECT_GT(game->time, frozen);
}

TEST(OverlayPauseMenu, QuitGameTakesOnlyThisPlayerOutAndNotInTheMenusFirstThreeQuartersOfASecond) {
  Paused p;
  p.annClicks(*Paused::menuOf(p.ann)->pQuitButton);
  EXPECT_EQ(p.ann.quitReason, 0) << "ignored in the first 0.75 s";
  p.s.run(0.8);
  p.annClicks(*Paused::menuOf(p.ann)->pQuitButton);
  EXPECT_EQ(p.ann.quitReason, 1) << "User requested exit.";
  EXPECT_EQ(p.bob.quitReason, 0);
  p.s.run(0.3);
  EXPECT_NE(Paused::menuOf(p.bob), nullptr) << "the others stay in the menu";
  EXPECT_NE(rootOf(*p.s.server)->getOverlay(), nullptr);
}

// Ann's screen while she has paused: the frozen game beneath the window, and Bob's pointer with
// his name beside it in his colour; her own record gets neither.
TEST(OverlayPauseMenu, ItShowsTheFrozenGameAndTheOtherPlayersPointersWithTheirNames) {
  Paused p;
  // Both records are the copies on Ann's machine, since her screen is what gets drawn.
  PlayerInfo* bob = playerOf(p.ann, p.bob.hostUID);
  PlayerInfo* ann = playerOf(p.ann, p.ann.hostUID);
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(ann, nullptr);
  const uint32_t bobColour = bob->playerID2color();
  const uint32_t annColour = ann->playerID2color();
  // The names are found by their colour, so the counts below would tell nothing if the two were
  // alike.
  ASSERT_NE(bobColour, annColour);
  RootObject* root = rootOf(p.ann);

  // Written straight into Ann's copies and drawn without a frame in between, so no update from
  // Bob's machine can replace them.
  bob->pointerPos = {-300.0f, 200.0f, 0.0f};
  ann->pointerPos = {250.0f, -200.0f, 0.0f};
  const Picture paused = screenOf(p.ann, [&] { root->render(); });
  // Bob's pointer alone moves, from x = -300 to 250, which takes the start of his name from x =
  // -265 to 285.
  bob->pointerPos = {250.0f, 200.0f, 0.0f};
  const Picture moved = screenOf(p.ann, [&] { root->render(); });
  // The game controller draws by itself here, without the overlay: the picture to compare the
  // paused one with.
  const Picture game = screenOf(p.ann, [&] { root->getGameController()->renderFrame(); });

  // The name starts 35 right of the pointer and 30 below it.
  EXPECT_GT(pixelsOf(paused, bobColour, -265.0f, 150.0f, -185.0f, 190.0f), 10) << "Bob's name by his pointer";
  EXPECT_EQ(pixelsOf(moved, bobColour, -265.0f, 150.0f, -185.0f, 190.0f), 0) << "and gone with it";
  EXPECT_GT(pixelsOf(moved, bobColour, 285.0f, 150.0f, 365.0f, 190.0f), 10);
  EXPECT_GT(differences(paused, moved, -316.0f, 184.0f, -284.0f, 216.0f), 10) << "his pointer";
  // Beside her pointer at (250, -200) a name would start at (285, -230), inside this rectangle.
  EXPECT_EQ(pixelsOf(paused, annColour, 285.0f, -250.0f, 365.0f, -210.0f), 0) << "not hers";
  EXPECT_EQ(differences(paused, moved, 200.0f, -260.0f, 300.0f, -140.0f), 0);

  // Outside the window and the pointers the game shows as it stood.
  for (float y : {-290.0f, 280.0f}) {
    EXPECT_EQ(differences(paused, game, -390.0f, y, 390.0f, y), 0) << "along y = " << y;
    // From -390 to 390 there are 781 points with both ends, so at one pixel a point a smaller
    // count of black means that something is drawn. Otherwise two black rows would agree above and
    // prove nothing.
    EXPECT_LT(pixelsOf(game, 0xFF000000, -390.0f, y, 390.0f, y), 781) << "the game draws something there";
  }
  EXPECT_GT(differences(paused, game, -150.0f, -100.0f, 150.0f, 100.0f), 1000) << "the window over it";
}
