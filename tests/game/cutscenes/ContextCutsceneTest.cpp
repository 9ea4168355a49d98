#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/audio/SoundChannel.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneMeteor.h"
#include "game/cutscenes/CutscenePizzaDelivery.h"
#include "game/cutscenes/CutsceneVictory.h"
#include "game/cutscenes/PropSpaceship.h"
#include "game/frontend/AnimatedText.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectPuff.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSpark.h"
#include "game/weapons/EffectSparks.h"
#include "game/weapons/SpeechBubble.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/CutsceneClock.h"
#include "support/FakeClock.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/SoundCheck.h"

namespace {

namespace audio = plat::audio;

// A short scene written as a scene author writes one: the hero, the narrator, two bubbles, a
// camera pan and a looping sound, then the end.
class HeroScene : public ContextCutscene {
 public:
  HeroScene() {
    music = findMusic("musicZelm");
    hero = addToLayer(new PropSpaceship());
    hero->setPosition(100.0f, 50.0f, 0.0f);
    actor = hero;
    setCameraPosition(-400.0f, 0.0f, 123.0f);
    script
        .at(0.5,
            [this] {
              narrator("Far away, after the war,", 3.0, 2);
              narrator("the hero rests.", 3.0, 1);
            })
        .at(1.0, [this] { speak("Lunch!", 2.0, false); })
        .at(1.5, [this] { speak("Lunch|now!", 2.0, true); })
        .at(2.0, [this] { moveCamera(400.0f, 100.0f, 999.0f, 2.0, 0); })
        .at(2.5, [this] { hum = playSound("zelmBeamSound", 0.5); })
        .at(5.0, [this] { closeScreen(); });
    finishAt(6.0);
  }

  std::vector<SpeechBubble*> bubbles() const {
    std::vector<SpeechBubble*> found;
    for (KivBase* c = layer->firstChild(); c != nullptr; c = c->nextSibling())
      if (auto* b = dynamic_cast<SpeechBubble*>(c)) found.push_back(b);
    return found;
  }

  PropSpaceship* hero;
  SoundChannel* hum = nullptr;
};

struct SceneClock {
  SceneClock() {
    loadGameData();
    kiv->timer.previousTime = 0.0;
    // Every frame a sixteenth of a second: exact in binary, so the clock lands on the script's times.
    kiv->timer.lastTime = 0.0625;
  }
  // Frames until the scene's clock reaches t.
  void runTo(Context& scene, double t) {
    while (scene.time < t - 1e-9) scene.tick(0.0, 0.0);
  }
  FakeClock clock;
  AudioEngine engine;
};

}  // namespace

TEST(ContextCutscene, AScriptedSceneNarratesSpeaksPansAndEndsOnItsClock) {
  SceneClock c;
  ContextManager stack;  // its wipe
  HeroScene scene;
  EXPECT_EQ(scene.firstChild(), scene.layer);
  EXPECT_EQ(scene.layer->nextSibling(), scene.textLayer);

  // Narrator lines: line 1 at the bottom (30 above the field's edge), 2 and 3 one line higher each.
  const float b = scene.narratorLines[0]->position.y;
  const float h = scene.narratorLines[1]->position.y - b;
  EXPECT_FLOAT_EQ(b, -270.0f);
  EXPECT_GT(h, 2.0f);
  EXPECT_FLOAT_EQ(scene.narratorLines[2]->position.y - b, 2 * h);

  CameraSequence* camera = scene.getCamera();
  const float depth = -400.0f;
  EXPECT_FLOAT_EQ(camera->position.x, -400.0f);
  EXPECT_FLOAT_EQ(camera->position.z, depth) << "the depth stays, whatever z is given";

  scene.onEnter(1);
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, scene.music);

  c.runTo(scene, 0.5);
  EXPECT_EQ(scene.narratorLines[1]->text, "Far away, after the war,") << "the first half above";
  EXPECT_EQ(scene.narratorLines[0]->text, "the hero rests.");
  EXPECT_TRUE(scene.narratorLines[2]->text.empty());

  c.runTo(scene, 1.5);
  std::vector<SpeechBubble*> said = scene.bubbles();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_FLOAT_EQ(said[0]->position.x, 120.0f);
  EXPECT_FLOAT_EQ(said[0]->position.y, 70.0f);
  EXPECT_FLOAT_EQ(said[0]->scale.x, 1.0f);
  EXPECT_FLOAT_EQ(said[1]->position.x, 80.0f) << "a flipped bubble stands left of the speaker";
  EXPECT_FLOAT_EQ(said[1]->position.y, 70.0f);
  EXPECT_FLOAT_EQ(said[1]->scale.x, -1.0f) << "and points the other way";
  ASSERT_EQ(said[1]->lines.size(), 2u) << "broken at the bar";
  EXPECT_EQ(said[1]->lines[0], "Lunch");
  EXPECT_EQ(said[1]->lines[1].rfind("now!", 0), 0u);

  scene.hero->setPosition(-300.0f, 0.0f, 0.0f);
  c.runTo(scene, 1.7);
  EXPECT_FLOAT_EQ(said[1]->position.x, 80.0f) << "a bubble does not follow its speaker";

  // The camera steps before the script in each frame: the move queued at 2.0 s first moves in the
  // next frame, which covers the step from 2.0 s on.
  c.runTo(scene, 3.0);
  EXPECT_NEAR(camera->position.x, 0.0f, 1e-3f) << "half-way through the linear pan";
  EXPECT_NEAR(camera->position.y, 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(camera->position.z, depth);
  ASSERT_NE(scene.hum, nullptr);
  EXPECT_EQ(audio::channelIsActive(scene.hum->channel), audio::Active::kPlaying);

  c.runTo(scene, 4.5);
  EXPECT_FLOAT_EQ(camera->position.x, 400.0f) << "exactly on the target once the move is over";
  EXPECT_FLOAT_EQ(camera->position.y, 100.0f);
  EXPECT_FLOAT_EQ(camera->position.z, depth);

  stack.pTransition->target = 0.0f;
  c.runTo(scene, 5.9375);
  EXPECT_EQ(stack.pTransition->target, 1.0f) << "the screen closes";
  EXPECT_FALSE(scene.bFinished);
  c.runTo(scene, 6.0);
  EXPECT_TRUE(scene.bFinished);

  const audio::Handle hum = scene.hum->channel;
  scene.onExit(true);
  EXPECT_EQ(audio::channelIsActive(hum), audio::Active::kStopped) << "the scene's sounds end with it";
}

TEST(ContextCutscene, ANewTextReplacesAFadedLineAndAnUnknownMessengerIsFatal) {
  SceneClock c;
  HeroScene scene;
  scene.narrator("First.", 0.5, 3);
  c.runTo(scene, 3.0);
  EXPECT_EQ(scene.narratorLines[2]->firstChild(), nullptr) << "faded";
  EXPECT_EQ(scene.narratorLines[2]->pOwner, scene.textLayer) << "but still in its place";
  scene.narrator("Second.", 1.0, 3);
  EXPECT_NE(scene.narratorLines[2]->firstChild(), nullptr);
  EXPECT_EQ(scene.narratorLines[2]->text, "Second.");
  for (int messenger : {0, 4, -1}) {
    EXPECT_NE(fatalMessage([&] { scene.narrator("Who?", 1.0, messenger); }).find("Unknown messenger."),
              std::string::npos)
        << messenger;
  }
}

TEST(ContextCutscene, NoActorNoBubbleNorBeepAndAJumpCancelsAPan) {
  SceneClock c;
  HeroScene scene;
  scene.actor = nullptr;
  scene.speak("Anyone?", 2.0, false);
  EXPECT_TRUE(scene.bubbles().empty());
  EXPECT_EQ(loudness(audio::test::advance(2205), 0, 2205), 0.0) << "silence";
  scene.actor = scene.hero;
  scene.speak("Me.", 2.0, false);
  EXPECT_EQ(scene.bubbles().size(), 1u);
  EXPECT_GT(loudness(audio::test::advance(2205), 0, 2205), 0.0) << "the beep of a bubble";

  scene.moveCamera(0.0f, 300.0f, 5.0f, 1.0, 5);
  c.runTo(scene, 0.5);
  EXPECT_GT(scene.getCamera()->position.y, 0.0f);
  scene.setCameraPosition(50.0f, -50.0f, -7.0f);
  c.runTo(scene, 1.9);
  EXPECT_FLOAT_EQ(scene.getCamera()->position.x, 50.0f) << "the queued move is gone";
  EXPECT_FLOAT_EQ(scene.getCamera()->position.y, -50.0f);
  EXPECT_FLOAT_EQ(scene.getCamera()->position.z, -400.0f);
}

// A script may hold a channel to slide or stop it later: it stays valid after its sound has ended
// and others have started, up to the scene's end, which stops what still plays.
TEST(ContextCutscene, AChannelAScriptHoldsStaysValidToTheScenesEnd) {
  SceneClock c;
  HeroScene scene;
  SoundChannel* held = scene.playSound("speechBeep");
  audio::test::advance(10 * 22050);
  ASSERT_EQ(audio::channelIsActive(held->channel), audio::Active::kStopped) << "played to its end";
  const audio::Handle next = scene.playSound("zelmBeamSound")->channel;
  held->setVolume(0.5);
  EXPECT_NE(held->pSound, nullptr);
  EXPECT_EQ(audio::channelIsActive(next), audio::Active::kPlaying);
  scene.onExit(true);
  EXPECT_EQ(audio::channelIsActive(next), audio::Active::kStopped);
}

// A scene that is left goes on holding its channels: a script that slides or stops one later,
// after another sound has taken the slot, touches neither freed memory nor the other sound.
TEST(ContextCutscene, AChannelHeldPastTheScenesExitIsSilentAndLeavesOtherSoundsAlone) {
  SceneClock c;
  HeroScene scene;
  SoundChannel* held = scene.playSound("zelmBeamSound");
  const audio::Handle slot = held->channel;
  scene.onExit(false);
  ASSERT_EQ(audio::channelIsActive(slot), audio::Active::kStopped);
  HeroScene other;
  const audio::Handle next = other.playSound("zelmBeamSound")->channel;
  ASSERT_EQ(audio::channelIsActive(next), audio::Active::kPlaying);
  held->setFrequency(0.5, false);
  held->stop();
  EXPECT_EQ(audio::channelIsActive(next), audio::Active::kPlaying) << "the other scene's sound plays on";
}

// Every scene passes its effects' lives as their rates, so the victory's slow-motion replay, at
// half the values, shows its blasts twice as long.
TEST(ContextCutscene, TheScenesEffectsTakeTheirLivesAsTheirRates) {
  enum Kind { SMOKE, EXPLOSION, SPARKS };
  struct Case {
    const char* what;
    ContextCutscene* (*make)();
    double at;
    Kind kind;
    size_t effects, each;
    double lowest, highest;  // the rates drawn from [lowest, highest); one rate when equal
  };
  auto pizza = []() -> ContextCutscene* { return new CutscenePizzaDelivery(); };
  auto meteor = []() -> ContextCutscene* { return new CutsceneMeteor(); };
  auto victory = []() -> ContextCutscene* { return new CutsceneVictory(); };
  const Case cases[] = {
      {"the saucer's smoke", pizza, 47.3, SMOKE, 1, 15, 0.33, 0.5},
      {"the saucer's sparks", pizza, 47.3, SPARKS, 1, 20, 0.5, 0.5},
      {"the saucer's explosion", pizza, 47.3, EXPLOSION, 1, 10, 0.4, 0.6},
      {"the meteor's impact", meteor, CutsceneMeteor::IMPACT, EXPLOSION, 1, 5, 1.0, 2.0},
      {"the victory's smoke", victory, 28.0, SMOKE, 3, 20, 0.25, 0.5},
      {"the victory's sparks", victory, 28.0, SPARKS, 3, 20, 0.4, 0.4},
      {"the replay's smoke", victory, 34.0, SMOKE, 3, 20, 0.125, 0.25},
      {"the replay's sparks", victory, 34.0, SPARKS, 3, 20, 0.2, 0.2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SceneClock c;
    std::unique_ptr<ContextCutscene> scene(k.make());
    c.runTo(*scene, k.at);
    // The rates of each effect's puffs or sparks, effect by effect.
    std::vector<std::vector<double>> rates;
    for (KivBase* e = scene->layer->firstChild(); e != nullptr; e = e->nextSibling()) {
      std::vector<double> each;
      if (k.kind == SPARKS && dynamic_cast<EffectSparks*>(e) != nullptr) {
        for (EffectSpark* spark : childrenOf<EffectSpark>(*e)) each.push_back(spark->rate);
      } else if ((k.kind == SMOKE && dynamic_cast<EffectSmoke*>(e) != nullptr) ||
                 (k.kind == EXPLOSION && dynamic_cast<EffectExplosion*>(e) != nullptr)) {
        for (EffectPuff* puff : childrenOf<EffectPuff>(*e)) each.push_back(puff->rate);
      } else {
        continue;
      }
      rates.push_back(each);
    }
    ASSERT_EQ(rates.size(), k.effects);
    for (const std::vector<double>& each : rates) {
      ASSERT_EQ(each.size(), k.each);
      for (double rate : each) {
        if (k.lowest == k.highest) {
          EXPECT_EQ(rate, k.lowest);
        } else {
          EXPECT_GE(rate, k.lowest);
          EXPECT_LT(rate, k.highest);
        }
      }
    }
  }
}
