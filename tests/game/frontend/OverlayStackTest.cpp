/*
 * Plays stacks of story scenes on a server with two clients and checks who skips what, when a
 * stack ends for all, and what becomes of its sounds. StandIns puts short scenes of the tests' own
 * into the registry, and these write what happens to them into logs shared by the whole file,
 * keyed by the client that built them. Watching joins the clients, shows a stack from the server
 * and waits for it on both, after which the tests press Ann's keys and compare the machines. The
 * remaining tests need no session: they cover the range of the stack number, the table of scenes
 * and a scene that is not registered.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/audio/SoundChannel.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Kiv.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/net/Packet.h"
#include "engine/screen/ContextManager.h"
#include "game/core/RootObject.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneRegistry.h"
#include "game/frontend/ContextChat.h"
#include "game/frontend/OverlayStack.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/FakeClock.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/InputState.h"
#include "support/ReceivedCall.h"
#include "support/ServerWorld.h"
#include "support/Session.h"
#include "support/TestRole.h"

namespace {

namespace audio = plat::audio;

// What the stand-in scenes saw, by the client that played them: "A+" entered, "A-" left.
std::map<const NetRole*, std::string> sceneLog;
// The channels of the loops that a client's scenes have started, in order. Both clients sound in
// one process, so this is how a test tells Ann's loop from Bob's.
std::map<const NetRole*, std::vector<audio::Handle>> sceneSounds;
// The stop and the music handed to each scene, in the order of building. Both clients add to it: a
// stack of two scenes leaves four entries.
std::vector<std::pair<int, const SoundStream*>> sceneArguments;

// A scene of the tests' own on the cutscene base: it plays a loop from 0.2 s and ends at its length.
class StandIn : public ContextCutscene {
 public:
  // The role is noted while the scene is built, because the log entries and the sound come later
  // and must go to the client that owns the scene.
  StandIn(char name, double length, const CutsceneRegistry::Arguments& given)
      : name(name), role(currentNetRole) {
    music = given.music;
    sceneArguments.emplace_back(given.stop, given.music);
    // A scene that is left before 0.2 s adds no handle, so a test runs past that moment before it
    // looks for the loop.
    script.at(0.2, [this] { sceneSounds[role].push_back(playSound("zelmBeamSound")->channel); });
    finishAt(length);
  }
  // Logged after the base has done its part, as in onExit, so the order of the marks is the order
  // of completed steps: "A+A-B+" says that A was left before B was entered.
  void onEnter(uint8_t argument) override {
    ContextCutscene::onEnter(argument);
    sceneLog[role] += std::string(1, name) + "+";
  }
  void onExit(bool popped) override {
    ContextCutscene::onExit(popped);
    sceneLog[role] += std::string(1, name) + "-";
  }
  char name;
  const NetRole* role;
};

// Its 2 s outlast the roughly 1.5 s in which Ann skips through stack 3, so Bob is still in this
// scene when she is through.
ContextCutscene* sceneA(const CutsceneRegistry::Arguments& a) {
  return new StandIn('A', 2.0, a);
}
ContextCutscene* sceneB(const CutsceneRegistry::Arguments& a) {
  return new StandIn('B', 3.0, a);
}
// Far longer than a test runs, so a stack of these does not end by itself.
ContextCutscene* longScene(const CutsceneRegistry::Arguments& a) {
  return new StandIn('L', 100.0, a);
}

// Stand-ins registered under the names of stacks 2 and 3 for the test's life, whatever the real
// scenes are.
class StandIns {
 public:
  StandIns() {
    put("CutsceneJourneyMap", &sceneA);
    put("CutsceneFoodSign", &sceneB);
    put("CutsceneBlackHole", &longScene);
    put("CutsceneFarSide", &longScene);
    put("CutsceneWrongWay", &longScene);
    // The logs outlive a test, and a new client may get the address of an earlier one, so old
    // entries could pass for its own.
    sceneLog.clear();
    sceneSounds.clear();
    sceneArguments.clear();
  }
  ~StandIns() {
    for (const auto& [name, factory] : kept) CutsceneRegistry::replace(name, factory);
  }

 private:
  void put(const std::string& name, CutsceneRegistry::Factory f) {
    kept[name] = CutsceneRegistry::replace(name, f);
  }
  std::map<std::string, CutsceneRegistry::Factory> kept;
};

// A server and the machines of Ann and Bob, with sound, watching the stacks the server shows.
struct Watching {
  Watching() : ann(s.addClient(Session::playerNamed("Ann"))), bob(s.addClient(Session::playerNamed("Bob"))) {
    EXPECT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
    s.beforeClientTick = [this](Client& c) {
      // Bob's tick in the same frame takes the other branch, which releases the input, so Ann's
      // press does not reach him.
      if (&c == &ann && annPresses) {
        annPresses();
      } else {
        releaseInput();
      }
    };
  }
  // Shows a stack from the server and returns the server's own object, which holds no scenes. The
  // clients have copies of their own, reached with stackOf once the wait is over.
  OverlayStack* show(int number) {
    OnRole on(*s.server);
    auto* stack = new OverlayStack();
    // Registered before construct, whose call to the clients names the stack by its pointer.
    s.server->registerObject(stack, 0);
    stack->construct(number);
    stack->callNetPostReplicate();
    rootOf(*s.server)->addOverlay(stack);
    EXPECT_TRUE(s.runUntil([&] { return stackOf(ann) != nullptr && stackOf(bob) != nullptr; }, 1.0));
    return stack;
  }
  static OverlayStack* stackOf(NetRole& role) {
    // Null for no overlay as well as for one of another kind.
    return dynamic_cast<OverlayStack*>(rootOf(role)->getOverlay());
  }
  bool goneEverywhere() {
    return rootOf(*s.server)->getOverlay() == nullptr && rootOf(ann)->getOverlay() == nullptr &&
           rootOf(bob)->getOverlay() == nullptr;
  }
  // Ann's input for one frame, then nothing new.
  void annDoes(std::function<void()> input) {
    annPresses = std::move(input);
    s.frame();
    annPresses = nullptr;
  }
  static bool playing(audio::Handle h) { return audio::channelIsActive(h) == audio::Active::kPlaying; }

  FakeClock clock;
  AudioEngine engine;
  Session s{clock, engine, 5, LossyLink::Faults{}, 4};
  ContextManager screens;  // its wipe
  StandIns standIns;
  Client& ann;
  Client& bob;
  std::function<void()> annPresses;
};

}  // namespace

TEST(OverlayStack, AStackNumberFromTheWireOutsideOneToFourteenFailsTheRead) {
  ServerWorld world;
  auto* stack = new OverlayStack();
  world.server.registerObject(stack, 0);
  stack->construct(3);
  world.root->addOverlay(stack);
  // The ends of the range and their neighbours outside it. Each number takes both ways in: the
  // construct call here, and the stack's own serialized state below.
  for (int32_t number : {-1, 0, 1, 7, 14, 15, 1000}) {
    const bool valid = number >= 1 && number <= 14;
    EXPECT_EQ(received("RPC_OverlayStack_construct",
                       [&](Packet& out) {
                         KivBase* target = stack;
                         out.doPointer2(target);
                         out.doInt(number);
                       }),
              valid)
        << number;
    Packet out(64);
    // Set directly, past construct, so that an invalid number gets written too. The stack that
    // reads it must fail the packet and keep its 0.
    stack->stackNumber = number;
    stack->serialize(out);
    auto in = Packet::forReading(out.getBuffer(), out.getLength());
    OverlayStack copy;
    copy.serialize(*in);
    EXPECT_EQ(in->hasFailed(), !valid) << number;
    EXPECT_EQ(copy.stackNumber, valid ? number : 0) << number;
  }
  EXPECT_EQ(stack->sceneCount(), 0) << "the server builds no scenes";
  world.root->removeOverlay();
}

TEST(OverlayStack, TheTableNamesEveryStoryScene) {
  // An entry becomes one string, with the stop and the music added when the stop is above 0: stop
  // 1 with musicTheme gives "CutsceneJourneyMap 1 musicTheme". One comparison then covers order,
  // stops and music.
  std::vector<std::string> named;
  for (int n = OverlayStack::FIRST_STACK; n <= OverlayStack::LAST_STACK; ++n)
    for (const OverlayStack::SceneEntry& e : OverlayStack::scenesOf(n))
      named.push_back(std::string(e.className) +
                      (e.stop > 0 ? " " + std::to_string(e.stop) + " " + e.music : ""));
  // The number beside a line marks the last scene of that stack. The journey's stops run from 1 in
  // stack 3 to 10 in stack 12.
  const std::vector<std::string> expected = {"CutsceneGalaxyZoom",
                                             "CutsceneIntro",
                                             "CutsceneZelmStarReveal",  // 1
                                             "CutsceneBlackHole",
                                             "CutsceneFarSide",
                                             "CutsceneWrongWay",  // 2
                                             "CutsceneJourneyMap 1 musicTheme",
                                             "CutsceneFoodSign",  // 3
                                             "CutsceneJourneyMap 2 musicZelm",
                                             "CutscenePizzaDelivery",  // 4
                                             "CutsceneJourneyMap 3 musicTheme",
                                             "CutsceneConfusingSign",  // 5
                                             "CutsceneJourneyMap 4 musicTheme",
                                             "CutsceneComets",  // 6
                                             "CutsceneJourneyMap 5 musicZelm",
                                             "CutsceneConstructionNews",  // 7
                                             "CutsceneJourneyMap 6 musicTheme",
                                             "CutsceneBillboard",  // 8
                                             "CutsceneJourneyMap 7 musicTheme",
                                             "CutsceneOvertaken",  // 9
                                             "CutsceneJourneyMap 8 musicZelm",
                                             "CutsceneConstructionWarning",  // 10
                                             "CutsceneJourneyMap 9 musicTheme",
                                             "CutsceneMeteor",  // 11
                                             "CutsceneJourneyMap 10 musicTheme",
                                             "CutsceneWakeUp",  // 12
                                             "CutsceneHomecoming",
                                             "CutsceneGrandOpening",  // 13
                                             "CutsceneVictory",
                                             "CutsceneTheEnd"};  // 14
  EXPECT_EQ(named, expected);
  // The numbers next to the range give an empty list and no error.
  EXPECT_TRUE(OverlayStack::scenesOf(0).empty());
  EXPECT_TRUE(OverlayStack::scenesOf(15).empty());
}

// Ann skips one scene with Fire and the next with a click; Bob watches on until Ann is through,
// and then the stack ends for both, with its sounds and its music.
TEST(OverlayStack, EachClientSkipsOnItsOwnAndTheFirstOneThroughEndsItForAll) {
  Watching w;
  OverlayStack* onServer = w.show(3);
  OverlayStack* annStack = Watching::stackOf(w.ann);
  OverlayStack* bobStack = Watching::stackOf(w.bob);
  EXPECT_EQ(onServer->sceneCount(), 0) << "scenes are built on the clients only";
  EXPECT_EQ(annStack->sceneCount(), 2);
  EXPECT_EQ(bobStack->sceneCount(), 2);
  // Two scenes on each of two clients. A client builds its whole stack at once, so the first pair
  // is A and then B of the same machine.
  ASSERT_EQ(sceneArguments.size(), 4u);
  EXPECT_EQ(sceneArguments[0].first, 1) << "stack 3 begins the journey at stop 1";
  EXPECT_EQ(sceneArguments[0].second, ContextCutscene::findMusic("musicTheme"));
  EXPECT_EQ(sceneArguments[1].first, 0);
  EXPECT_EQ(sceneArguments[1].second, nullptr);

  w.s.run(1.0);
  EXPECT_EQ(sceneLog[&w.ann], "A+");
  EXPECT_EQ(sceneLog[&w.bob], "A+");
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, ContextCutscene::findMusic("musicTheme")) << "the scene's music";

  // With the chat entry open, neither a click nor Fire nor Escape skips anything.
  rootOf(w.ann)->chatEntry = std::make_unique<ContextChat>();
  // All three at once. The stack is over 1 s old here, past the 0.75 s in which Escape is dropped,
  // so the chat entry alone holds them back.
  w.annDoes([] { pressKeys({SavedOptions::fireKey(), 1}, true); });
  rootOf(w.ann)->chatEntry.reset();
  // The entry is closed by now, so a press that was merely put off would still take effect in this
  // time.
  w.s.run(0.2);
  EXPECT_EQ(annStack->sceneCount(), 2);
  EXPECT_EQ(Watching::stackOf(w.ann), annStack);

  // One handle, since B has not been entered yet.
  ASSERT_EQ(sceneSounds[&w.ann].size(), 1u);
  audio::Handle annLoop = sceneSounds[&w.ann][0];
  audio::Handle bobLoop = sceneSounds[&w.bob][0];
  EXPECT_TRUE(Watching::playing(annLoop));
  w.annDoes([] { pressKeys({SavedOptions::fireKey()}); });
  EXPECT_EQ(annStack->sceneCount(), 1) << "Fire skips Ann's scene";
  // Read after the single frame of the key: A's exit and B's entry both fall into it.
  EXPECT_EQ(sceneLog[&w.ann], "A+A-B+");
  EXPECT_EQ(bobStack->sceneCount(), 2) << "on her machine only";
  EXPECT_FALSE(Watching::playing(annLoop)) << "a skipped scene's sound stops";
  EXPECT_TRUE(Watching::playing(bobLoop));
  EXPECT_EQ(w.screens.pTransition->target, 0.0f) << "the picture opens on the new scene";

  w.s.run(0.3);
  w.annDoes(pressMouseButton);
  EXPECT_EQ(annStack->sceneCount(), 0) << "a click skips the next one";
  // Ann has no scene left, and that takes the stack off the server and both clients, though Bob
  // has skipped nothing.
  ASSERT_TRUE(w.s.runUntil([&] { return w.goneEverywhere(); }, 1.0));
  EXPECT_EQ(sceneLog[&w.bob], "A+A-") << "Bob was still in his first scene, and it got its exit";
  EXPECT_FALSE(Watching::playing(bobLoop));
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr) << "the music fades out with the stack";
}

TEST(OverlayStack, EscapeEndsTheStackForEverybodyButNotInItsFirstThreeQuartersOfASecond) {
  Watching w;
  w.show(2);
  EXPECT_EQ(Watching::stackOf(w.ann)->sceneCount(), 3) << "every scene of its table";
  w.s.run(0.5);
  w.annDoes([] { pressKeys({1}); });
  // Long enough to show that the first Escape was dropped and not just late, and to bring the
  // stack past 0.75 s for the second.
  w.s.run(1.0);
  EXPECT_NE(Watching::stackOf(w.bob), nullptr) << "an Escape within 0.75 s is dropped";
  EXPECT_NE(rootOf(*w.s.server)->getOverlay(), nullptr);
  w.annDoes([] { pressKeys({1}); });
  ASSERT_TRUE(w.s.runUntil([&] { return w.goneEverywhere(); }, 1.0));
  // All three scenes of stack 2 log as L, so moving on to the next one instead of ending would
  // show as another "L+".
  EXPECT_EQ(sceneLog[&w.bob], "L+L-");
}

// A scene of the table that no source registered would leave a hole in the story: building its
// stack is fatal.
TEST(OverlayStack, AStackWhoseSceneIsNotRegisteredIsFatal) {
  FakeClock clock;
  AudioEngine engine;
  loadGameData();
  // The stack is built in a client's role, because a server builds no scenes and would not miss
  // one.
  TestRole client(false);
  // A null factory stands for a scene that nobody registered. It is the second of stack 3, so
  // finding the first one does not hide the gap.
  CutsceneRegistry::Factory kept = CutsceneRegistry::replace("CutsceneFoodSign", nullptr);
  OverlayStack stack;
  stack.stackNumber = 3;
  const std::string message = fatalMessage([&] { stack.netPostReplicate(); });
  // Put back before the message is looked at, as later tests share the registry.
  CutsceneRegistry::replace("CutsceneFoodSign", kept);
  // rfind from position 0 makes this a test of how the message begins; whatever follows the file
  // name is left open.
  EXPECT_EQ(message.rfind("Error: Scene 'CutsceneFoodSign' is not registered.\n Function: "
                          "OverlayStack::netPostReplicate()\n File: game\\OverlayStack\n",
                          0),
            0u)
      << message;
}
