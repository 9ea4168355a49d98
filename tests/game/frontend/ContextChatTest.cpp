// The chat entry in a headless session: the keys typed on one client's machine, frame by frame,
// make the line that every client shows with the sender's name and in the sender's bubble.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextChat.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/InputState.h"
#include "support/Session.h"
#include "support/ShipInPlay.h"

namespace {

using plat::math::Vec3;

constexpr int kT = 20, kEnter = 28, kEscape = 1, kA = 30, kS = 31, kD = 32, kW = 17, kH = 35, kI = 23,
              kSpace = 57;

bool hasLine(const Client& c, const std::string& line) {
  const auto& m = c.getMessages();
  return std::find(m.begin(), m.end(), line) != m.end();
}

// Ann's keyboard, one step per frame of her machine: each step says which keys are down in that
// frame. Every machine of the session reads the one input service, so hers is set before each of
// her frames and nothing is held on the others.
struct Keyboard {
  using Keys = std::set<int>;
  std::deque<Keys> steps;
  Keys down, before;
  // Down for a frame, then let go.
  void tap(int code) { hold(code, 1); }
  void hold(int code, int frames) {
    for (int i = 0; i < frames; ++i) steps.push_back({code});
    steps.push_back({});
  }
  void next() {
    before = down;
    down = steps.empty() ? Keys{} : steps.front();
    if (!steps.empty()) steps.pop_front();
    releaseInput();
    for (int code : before) kiv->pKivInput->previousKeyTable[code] = 0x80;
    for (int code : down) kiv->pKivInput->keyTable[code] = 0x80;
    typeNewlyPressedKeys();
  }
};

struct Chatting {
  Chatting() {
    loadGameData();
    SavedSettings::running->keyChat = kT;
    s.beforeClientTick = [this](Client& c) {
      if (&c == &ann)
        annKeys.next();
      else
        releaseInput();
    };
  }
  RootObject* annRoot() { return rootOf(ann); }
  PlayerInfo* annAtHome() { return playerOf(ann, ann.hostUID); }
  bool typed() {
    return s.runUntil([&] { return annKeys.steps.empty(); }, 10.0);
  }

  Session s{10};
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  Keyboard annKeys;
};

TEST(ContextChat, TheLineReachesEveryClientWithTheSendersNameAndBubble) {
  Chatting c;
  ASSERT_NE(waitForShipInPlay(c.s, c.ann), nullptr);
  c.annKeys.tap(kT);
  c.annKeys.tap(kH);
  c.annKeys.tap(kI);
  c.annKeys.tap(kSpace);
  c.annKeys.tap(kH);
  c.annKeys.tap(kI);
  // Enter held does nothing until it is let go.
  for (int i = 0; i < 6; ++i) c.annKeys.steps.push_back({kEnter});
  ASSERT_TRUE(c.typed());
  ASSERT_NE(c.annRoot()->chatEntry, nullptr);
  EXPECT_EQ(c.annRoot()->chatEntry->text(), "hi hi");
  EXPECT_FALSE(c.annRoot()->chatEntry->bFinished) << "Enter is still held";
  EXPECT_EQ(rootOf(c.bob)->chatEntry, nullptr) << "only Ann's machine opened one";
  c.annKeys.steps.push_back({});
  c.s.run(0.5);
  EXPECT_EQ(c.annRoot()->chatEntry, nullptr) << "sent, closed and deleted";
  for (Client* at : {&c.ann, &c.bob}) {
    EXPECT_TRUE(hasLine(*at, "Ann: hi hi")) << (at == &c.ann ? "at Ann's" : "at Bob's");
    PlayerObject* ship = shipOf(*at, c.ann.hostUID);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->speechBubble.lines, (std::vector<std::string>{"hi hi"}))
        << (at == &c.ann ? "at Ann's" : "at Bob's");
  }
}

TEST(ContextChat, AnEmptyLineOrEscapeSendsNothingAndTheLineStopsAtTwentyFiveCharacters) {
  Chatting c;
  ASSERT_TRUE(c.s.runUntil([&] { return c.s.allConnected(); }, 10.0));
  const size_t linesBefore = c.bob.getMessages().size();
  c.annKeys.tap(kT);
  c.annKeys.tap(kEnter);  // an empty line
  c.annKeys.tap(kT);
  c.annKeys.tap(kH);
  c.annKeys.tap(kEscape);
  ASSERT_TRUE(c.typed());
  c.s.run(0.5);
  EXPECT_EQ(c.annRoot()->chatEntry, nullptr);
  EXPECT_EQ(c.bob.getMessages().size(), linesBefore) << "nothing was sent";

  c.annKeys.tap(kT);
  for (int i = 0; i < ContextChat::MAX_LENGTH + 1; ++i) c.annKeys.tap(kI);
  ASSERT_TRUE(c.typed());
  ASSERT_NE(c.annRoot()->chatEntry, nullptr);
  EXPECT_EQ(c.annRoot()->chatEntry->text(), std::string(ContextChat::MAX_LENGTH, 'i'))
      << "the 26th is refused";
  c.annKeys.tap(kEnter);
  c.s.run(0.5);
  EXPECT_TRUE(hasLine(c.bob, "Ann: " + std::string(ContextChat::MAX_LENGTH, 'i')));
}

TEST(ContextChat, WhileTypingTheLetterBindingsDoNotSteerTheShip) {
  Chatting c;
  SavedSettings& keys = *SavedSettings::running;
  keys.keyLeft = kA, keys.keyRight = kD, keys.keyUp = kW, keys.keyDown = kS;
  PlayerObject* onServer = waitForShipInPlay(c.s, c.ann);
  ASSERT_NE(onServer, nullptr);
  c.s.run(1.0);  // at rest
  const Vec3 control = c.annAtHome()->clientControlPos;
  const Vec3 there = onServer->position;

  c.annKeys.tap(kT);
  for (int code : {kW, kA, kS, kD, kW, kA, kW}) c.annKeys.hold(code, 10);
  ASSERT_TRUE(c.typed());
  ASSERT_NE(c.annRoot()->chatEntry, nullptr);
  EXPECT_EQ(c.annRoot()->chatEntry->text(), "wasdwaw");
  c.s.run(1.0);
  EXPECT_EQ(c.annAtHome()->clientControlPos, control);
  EXPECT_EQ(onServer->position, there);

  // Closed, the same key steers again.
  c.annKeys.tap(kEscape);
  c.annKeys.hold(kW, 10);
  ASSERT_TRUE(c.typed());
  EXPECT_GT(c.annAtHome()->clientControlPos.y, control.y);
}

}  // namespace
