// The clothed giant creature: it loses one garment at every death until its variant's garments are
// gone, each loss a stage with fresh health; the next death ends it. The lost garment falls away on
// the machines that draw, and every machine dresses the boss from the count lost, so that a player
// who joins late sees what the others see. It attacks with rings of ten eggs flying out every way.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"
#include "game/enemies/BossVorplet.h"

class BossClothes : public BossVorplet {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int32_t GARMENTS = 11;

  BossClothes();
  ~BossClothes() override;

  // What the boss draws, then its garments from the innermost out.
  void render() override;
  void updateXform() override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct();
  void setBossStage(int32_t stage);
  void local_construct();
  void local_setBossStage(int32_t stage);
  // 0 .. the variant's garment count.
  bool isStage(int32_t stage) const;
  // The skins and shown garments for the garments lost; every machine, no effects.
  void redress();

  int32_t garmentCount = 0;
  int32_t stageHealthStep = 0;
  int32_t garmentsLost = 0;
  Renderable scarf;
  Renderable cap;
  Renderable pants;
  Renderable coat;
  Renderable shirt;
  Renderable underwear;
  Renderable undershirt;

 protected:
  void tuneClothes(int32_t points, int32_t garments, int32_t step, float speed, float eggMax, double pauseMin,
                   double pauseMax);

 private:
  // The garment just lost falls from where it was worn, in smoke, with a sound a little higher at
  // each loss.
  void dropGarment();
};
