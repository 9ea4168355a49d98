/*
 * Gives story scenes their stage: it builds the two layers, runs the timed script and offers
 * scripts short calls for speech, camera, props, sound and the ending. A derived constructor fills
 * the script and may set the music, but the script runs only through ticks and that music starts
 * on entry. Sounds go into one list the scene owns, so leaving or deleting the scene stops them
 * together; music goes to the shared player, which that stop does not touch.
 */
#include "game/cutscenes/ContextCutscene.h"

#include <utility>

#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/CameraMoveTo.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/AnimatedText.h"
#include "game/weapons/SpeechBubble.h"

ContextCutscene::ContextCutscene() : layer(new KivBase()), textLayer(new Context()) {
  addLast(layer);
  addLast(textLayer);
  auto* font = kiv->pResourceManager->get<FontQuad>("fontLarge");
  const float h = static_cast<float>(font->lineHeight + 2);
  const float b = static_cast<float>(30 - kiv->pKivGraphics->fovHeight / 2);
  for (int i = 0; i < 3; ++i) {
    narratorLines[i] = new AnimatedText(font, 0.0f, b + static_cast<float>(i) * h, 0.0f, true);
    // A faded line stays in place for the next text given to it.
    narratorLines[i]->bDeleteWhenEmpty = false;
    textLayer->addLast(narratorLines[i]);
  }
}

ContextCutscene::~ContextCutscene() {
  // Covers a scene deleted without an exit. After an exit it walks the list a second time, with
  // the slots already at 0.
  stopSounds();
}

void ContextCutscene::onEnter(uint8_t) {
  if (music != nullptr) kiv->pKivAudio->playMusic(music);
}

void ContextCutscene::onExit(bool) {
  stopSounds();
}

void ContextCutscene::tickContents(double t, double step) {
  // Runs before the base tick, so a prop the script moves or adds now is in place when the
  // children are ticked in the same frame.
  script.run(t, step);
  Context::tickContents(t, step);
}

void ContextCutscene::narrator(const std::string& text, double seconds, int messenger) {
  if (messenger < 1 || messenger > 3) KIV_AT_LINE(83, KIV_ERROR("Unknown messenger."));
  narratorLines[messenger - 1]->setText(text, seconds);
}

void ContextCutscene::speak(const std::string& text, double seconds, bool flip) {
  if (actor == nullptr) return;
  auto* bubble = new SpeechBubble(0);
  const Vec3& at = actor->position;
  bubble->setPosition(at.x + (flip ? -20.0f : 20.0f), at.y + 20.0f, at.z);
  if (flip) bubble->setScale(-1.0f, 1.0f, 1.0f);
  bubble->setText(text, seconds);
  layer->addLast(bubble);
  playSound("speechBeep");
}

void ContextCutscene::moveCamera(float x, float y, float, double seconds, int easing) {
  CameraSequence* camera = getCamera();
  auto* move = new CameraMoveTo(x, y, camera->position.z);
  move->duration = seconds;
  move->curve = easing;
  camera->addLast(move);
}

void ContextCutscene::setCameraPosition(float x, float y, float) {
  CameraSequence* camera = getCamera();
  camera->setPosition(x, y, camera->position.z);
}

int ContextCutscene::halfW() {
  return kiv->pKivGraphics->fovWidth / 2;
}

int ContextCutscene::halfH() {
  return kiv->pKivGraphics->fovHeight / 2;
}

Renderable* ContextCutscene::addSprite(const std::string& skinName, float x, float y, float z) {
  auto* sprite = new Renderable();
  const Vec3 at{x, y, z};
  sprite->set(kiv->pResourceManager->get<Skin>(skinName), &at, nullptr, nullptr);
  return addToLayer(sprite);
}

SoundChannel* ContextCutscene::playSound(const std::string& name, double frequencyFactor, double volume) {
  SoundChannel* channel = addSound(name);
  // Pitch and volume are set before play, so the sound starts with them; a factor of 1.0 makes no
  // call at all.
  if (frequencyFactor != 1.0) channel->setFrequency(frequencyFactor, false);
  if (volume != 1.0) channel->setVolume(volume);
  channel->play();
  return channel;
}

SoundChannel* ContextCutscene::addSound(const std::string& name) {
  // Kept to the scene's end, ended or not: a script may hold the channel to slide or stop it.
  sounds.push_back(std::make_unique<SoundChannel>(kiv->pResourceManager->get<Sound>(name)));
  // The list holds pointers, so its growth moves no channel and the address returned here stays
  // valid.
  return sounds.back().get();
}

SoundChannel* ContextCutscene::playSoundPanned(const std::string& name, float x, double frequencyFactor) {
  SoundChannel* channel = playSound(name, frequencyFactor);
  channel->setPanFromX(x, 0.0f, 0.0f);
  return channel;
}

void ContextCutscene::stopSounds() {
  // The channels stay for a script that still holds one; each lets go of its playback slot, which
  // another sound may take from now on.
  for (const std::unique_ptr<SoundChannel>& c : sounds) {
    // Stopping comes first, while the channel still knows its slot; with the number cleared it
    // could no longer tell which playback to end.
    c->stop();
    c->channel = 0;
  }
}

SoundStream* ContextCutscene::findMusic(const std::string& name) {
  // The cast is unchecked, so the name has to belong to a stream and not to a plain sound.
  return static_cast<SoundStream*>(kiv->pResourceManager->find(name, true));
}

void ContextCutscene::playMusic(const std::string& name) {
  kiv->pKivAudio->playMusic(findMusic(name));
}

void ContextCutscene::fadeMusic(double seconds) {
  kiv->pKivAudio->fadeMusic(seconds);
}

void ContextCutscene::closeScreen() {
  if (ContextManager* stack = ContextManager::running) stack->pTransition->target = 1.0f;
}

void ContextCutscene::finishAt(double time) {
  script.at(time, [this] { bFinished = true; });
}

CutsceneScript::Span ContextCutscene::glide(Renderable* prop, const Vec3& from, const Vec3& to, int easing) {
  // The ends are copied into the span, so callers may pass temporaries. The prop is held as a bare
  // pointer and must stay alive while the span runs.
  return [prop, from, to, easing](double p) {
    const Vec3 at = interpolateVector(from, to, static_cast<float>(p), easing);
    prop->setPosition(at.x, at.y, at.z);
  };
}
