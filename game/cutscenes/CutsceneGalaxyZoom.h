// The story's first picture: the galaxy map, where the narrator introduces our galaxy and points
// out the Solar System, the hero's home at the end of the route.
#pragma once

#include "game/cutscenes/CutsceneStarMap.h"
#include "platform/Audio.h"

class SpeechBubble;

class CutsceneGalaxyZoom : public CutsceneStarMap {
 public:
  static constexpr float POINTER_OFFSET = 15.0f;  // the bubble stands this far left of home

  CutsceneGalaxyZoom();
  ~CutsceneGalaxyZoom() override;

  SpeechBubble* pointer = nullptr;  // from 11.5 s
  plat::audio::Handle popChannel = 0;
};
