// The boss of the prologue: it enters with a cry and a shake of the camera.
#pragma once

#include "game/enemies/BossVorplet.h"

class BossVorpletA : public BossVorplet {
  KIV_DECLARE_CLASS()

 public:
  BossVorpletA();

  void construct(float x);
  void local_construct(float x);
};
