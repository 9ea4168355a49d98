// The overlay that plays one numbered stack of story scenes over the game on every client: 1 the
// introduction before the prologue, 2 to 13 the scenes before star systems 1 to 12, 14 the ending.
// Each client builds the scenes of its stack from the table and plays them one after another at
// its own pace; a click or Fire skips the current scene on this client only. When its last scene
// is over, or its player presses Escape, the client asks for the overlay's end, and the server
// ends it for everybody. Scenes come from CutsceneRegistry: a scene of the table that no source
// registered is fatal.
#pragma once

#include <cstdint>
#include <span>

#include "game/frontend/ContextOverlay.h"

class OverlayStack : public ContextOverlay {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int FIRST_STACK = 1;
  static constexpr int LAST_STACK = 14;

  // One scene of a stack: its class, and for a journey map its stop and music (0 and none else).
  struct SceneEntry {
    const char* className;
    int stop;
    const char* music;
  };
  // The scenes of a stack in playing order; none outside 1 to 14.
  static std::span<const SceneEntry> scenesOf(int stackNumber);

  OverlayStack();
  ~OverlayStack() override;

  // On a client: builds the scenes of the stack. Nothing on the server.
  void netPostReplicate() override;
  // Passes the exit on to the current scene and fades the music out over 1 s.
  void onExit(bool popped) override;
  void tickContents(double time, double dt) override;
  void renderContents() override;
  void serialize(Packet& packet) override;

  void construct(int32_t number);
  void local_construct(int32_t number);

  // The scene that plays, the first of those left; null when none is left.
  Context* currentScene() const { return static_cast<Context*>(scenes.firstChild()); }
  int sceneCount() const { return scenes.getCount(); }

  int32_t stackNumber = 0;
  Context* pLastScene = nullptr;
  KivBase scenes;  // the scenes still to play, in order

 private:
  bool bScenesBuilt = false;
};
