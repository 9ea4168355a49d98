// A creature that dives at a player's ship whenever its path runs out; the swarms are made of it.
#pragma once

#include "game/enemies/Vorplet.h"

class VorpletKamikaze : public Vorplet {
  KIV_DECLARE_CLASS()

 public:
  void tick(double time, double dt) override;
};
