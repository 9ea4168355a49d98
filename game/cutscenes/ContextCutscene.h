// The base of every story scene: a screen on the blending camera that plays a fixed script in
// seconds of its own clock (which runs only while the scene is the current one of its stack). It
// holds the layer that props, sprites and speech bubbles go into, the text layer with the three
// narrator lines fixed on the screen whatever the camera does, the speaking actor, and the
// scene's music. Scenes are local to a client and built by its overlay stack; nothing in them is
// replicated. Every sound a scene starts through it stops when the scene ends or is skipped.
// The lives that scene scripts give their smoke, explosions and sparks are the effects' rates (a
// puff lives 1/rate s), as the game's other effects take them: halved, as in the victory's
// slow-motion replay, they make the effect last twice as long.
//
// A scene writes its script as timed entries in its constructor, ending with finishAt:
//   script.at(1.1, [this] { narrator("...", 3.0, 1); })
//       .during(1.0, 5.0, glide(actor, {0, 70, 0}, {-3.5f * halfW(), 70, 0}))
//       .at(4.0, [this] { fadeMusic(0.1); playSound("needleScratch"); });
//   finishAt(45.25);
// or overrides tickContents and calls this class's tickContents last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/cutscenes/CutsceneScript.h"
#include "game/frontend/ContextBlender.h"

class AnimatedText;
class Renderable;
class SoundChannel;
class SoundStream;

class ContextCutscene : public ContextBlender {
 public:
  using Vec3 = plat::math::Vec3;

  ContextCutscene();
  ~ContextCutscene() override;

  // Starts the scene's music, when it has one.
  void onEnter(uint8_t argument) override;
  // Stops every sound the scene started.
  void onExit(bool popped) override;
  // The script, then the children and the scene's object state.
  void tickContents(double time, double dt) override;

  // Messenger 1, 2 or 3 is narrator line 1 (the bottom one), 2 or 3; any other is fatal.
  void narrator(const std::string& text, double seconds, int messenger);
  // A bubble beside the actor (20 to its right and 20 above, or 20 to its left and mirrored when
  // flipped) that stays where it was put, and "speechBeep"; nothing without an actor.
  void speak(const std::string& text, double seconds, bool flip);
  using ContextBlender::moveCamera;
  // Queues an eased move of the camera; z is ignored: the camera keeps its depth.
  void moveCamera(float x, float y, float z, double seconds, int easing);
  // Jumps there at the camera's depth and drops every queued move; z is ignored.
  void setCameraPosition(float x, float y, float z);

  // What scripts do besides. The halves of the field are integers, as scene positions use them.
  static int halfW();
  static int halfH();
  // Puts the object last into the layer.
  template <class T>
  T* addToLayer(T* object) {
    layer->addLast(object);
    return object;
  }
  // A plain sprite of the skin in the layer.
  Renderable* addSprite(const std::string& skinName, float x, float y, float z);
  // The sound once at a frequency factor and volume (and panned from x by panAt); the channel
  // stays the scene's, valid to the scene's end for a script that slides it, and stops with the
  // scene. Once stopped so, it is silent for good: it no longer holds a playback slot.
  SoundChannel* playSound(const std::string& name, double frequencyFactor = 1.0, double volume = 1.0);
  SoundChannel* playSoundPanned(const std::string& name, float x, double frequencyFactor = 1.0);
  // A channel of the sound that the script sets up and starts itself; it stops with the scene.
  SoundChannel* addSound(const std::string& name);
  void stopSounds();
  // Every channel of the scene, in the order taken; kept until the scene is deleted.
  const std::vector<std::unique_ptr<SoundChannel>>& soundsStarted() const { return sounds; }
  // A piece of music by its resource name; fatal when there is none.
  static SoundStream* findMusic(const std::string& name);
  void playMusic(const std::string& name);
  void fadeMusic(double seconds);
  // The screen stack's circular wipe closes (at 1.0 per second).
  static void closeScreen();
  // The script's last entry: the scene is finished at that time.
  void finishAt(double time);
  // A span that sets the prop's position to interpolateVector(from, to, progress, easing).
  static CutsceneScript::Span glide(Renderable* prop, const Vec3& from, const Vec3& to, int easing = 5);

  SoundStream* music = nullptr;  // the resource's; null keeps the music that plays
  KivBase* layer;                // the first child
  Context* textLayer;            // the second child, on a camera of its own
  Renderable* actor = nullptr;   // in the layer; the speaker of speak
  AnimatedText* narratorLines[3];
  CutsceneScript script;

 private:
  std::vector<std::unique_ptr<SoundChannel>> sounds;
};
