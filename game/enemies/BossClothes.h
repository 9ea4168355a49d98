// The clothed giant creature: it loses one garment at every death until its variant's garments are
// gone, each loss a stage with fresh health; the next death ends it. It attacks with rings of ten
// eggs flying out every way. The garments it wears and drops wait for their own issue.
#pragma once

#include <cstdint>

#include "game/enemies/BossVorplet.h"

class BossClothes : public BossVorplet {
  KIV_DECLARE_CLASS()

 public:
  BossClothes();

  void serialize(Packet& packet) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct();
  void setBossStage(int32_t stage);
  void local_construct();
  void local_setBossStage(int32_t stage);

  int32_t garmentCount = 0;
  int32_t stageHealthStep = 0;
  int32_t garmentsLost = 0;

 protected:
  void tuneClothes(int32_t points, int32_t garments, int32_t step, float speed, float eggMax, double pauseMin,
                   double pauseMax);
};
