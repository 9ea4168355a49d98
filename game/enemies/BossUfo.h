// The saucer boss with gun arms: a group whose members are its tentacles. It flies from place to
// place swinging its arms towards the players' side, then stops, aims and fires its variant's
// volleys, and lives on whatever happens to its arms until it dies. Its engine hums higher while
// it flies.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/ObjectReference.h"
#include "engine/graphics/Renderable.h"
#include "game/core/EnemyGroup.h"

class SoundChannel;
class Texture;
class UfoTentacle;

class BossUfo : public EnemyGroup {
  KIV_DECLARE_CLASS()

 public:
  enum State { ROAM = 1, AIM, FIRE, CHECK };
  static constexpr int MAX_TENTACLES = 6;

  // One arm of a variant's layout, in creation order; ref is its place in the references.
  struct Arm {
    const RuntimeClass* kind;
    Vec3 offset;
    float mountAngle;
    bool flag;
    int ref;
  };
  struct Tuning {
    int32_t points, health;
    float roamSpeed;
    int32_t volleys;
    double fireGap, reaimGap;
    const Arm* arms;
    int armCount;
  };

  BossUfo();
  ~BossUfo() override;

  void tick(double time, double dt) override;
  // The group's drawing, then the saucer.
  void render() override;
  void serialize(Packet& packet) override;
  void local_onStateChange() override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;

  void local_construct();
  // A new flight and a new swing of every arm, on every machine.
  void roam(float speed);
  // On the server, by the variant's rule for the volley counter.
  virtual void aim(float speed) { (void)speed; }
  virtual void fire() {}

  UfoTentacle* tentacle(int ref) const;

  // On the machines that draw, from construction on.
  std::unique_ptr<SoundChannel> engine;
  Texture* spriteTexture;
  float animPhase = 0.0f;
  double lastRicochetTime = 0.0;
  Renderable saucer;
  ObjectReference tentacles[MAX_TENTACLES];
  int32_t volley = 0;
  const Tuning* tuning = nullptr;

 protected:
  // The variant's construct body: the saucer, its health and its arms, then the first state.
  void constructVariant();
  // Where a random player's ship is; false when there is none.
  static bool randomShip(Vec3& at);
  void point(int ref, const Vec3& at, float speed);
  void slideEngine(double factor, double seconds);
  void shoot(int ref);
};
