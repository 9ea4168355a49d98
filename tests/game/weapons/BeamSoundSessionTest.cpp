// The looping sounds of the beams on a machine whose session ends while they fire: the player's
// lightning and plasma beams, and an enemy's taper beam. The client's role goes first and its tree
// after it, as the session screen ends a session; nothing of the loop may sound on.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/input/KivInput.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/BulletContinuous.h"
#include "game/weapons/BulletTaper.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/Session.h"
#include "support/ShipInPlay.h"
#include "support/SoundCheck.h"
#include "support/TestEnemy.h"
#include "support/TestShooter.h"

namespace audio = plat::audio;

namespace {

// The beam's emitter on the client, once the server's beam has arrived there.
template <class Beam>
SoundEmitter* emitterOn(Client& c, Beam* serverBeam) {
  if (serverBeam == nullptr) return nullptr;
  auto* seen = dynamic_cast<Beam*>(c.lookupObject(static_cast<uint32_t>(serverBeam->UID)));
  return seen != nullptr ? &seen->soundEmitter : nullptr;
}

// Fire held on the ship with the weapon; its beam on the server.
BulletContinuous* holdFire(Session& s, PlayerObject* ship, int32_t weaponType) {
  {
    OnRole on(*s.server);
    ship->installWeapon(weaponType, 0);
  }
  s.run(0.5);
  kiv->pKivInput->keyTable[SavedSettings::running->keyFire] = 0x80;
  return dynamic_cast<BulletContinuous*>(ship->getWeapon()->firstChild());
}

}  // namespace

TEST(BeamSoundSession, ABeamsLoopFallsSilentWhenTheClientRoleGoesWhileItFires) {
  struct Case {
    const char* what;
    const char* sound;
    // Starts the beam and returns what its loop is on the client.
    std::function<std::function<SoundEmitter*()>(Session&, Client&, PlayerObject*)> fire;
  };
  const Case cases[] = {
      {"lightning, missing", "lightningMiss",
       [](Session& s, Client& c, PlayerObject* ship) {
         BulletContinuous* beam = holdFire(s, ship, 4);
         return std::function<SoundEmitter*()>([&c, beam] { return emitterOn(c, beam); });
       }},
      {"plasma, on a target", "plasmaHit",
       [](Session& s, Client& c, PlayerObject* ship) {
         TestEnemy::spawn(*s.server, ship->position.x, ship->position.y + 220.0f, 12.0f);
         BulletContinuous* beam = holdFire(s, ship, 5);
         return std::function<SoundEmitter*()>([&c, beam] { return emitterOn(c, beam); });
       }},
      {"an enemy's red taper beam", "redBeamSound",
       [](Session& s, Client& c, PlayerObject*) {
         // A slow beam: four seconds of life, far longer than the test looks.
         TestShooter* shooter =
             TestShooter::spawn(*s.server, TestShooter::TAPER_RED, kPi / 2.0f, 0.25f, kPi / 8.0f);
         s.run(0.2);
         shooter->fireAt(*s.server, {0.0f, -250.0f, 0.0f});
         KivBase* shots = controllerOf(*s.server)->getLayer(GameController::ENEMY_SHOT_LAYER);
         auto* beam = dynamic_cast<BulletTaper*>(shots->pLast);
         return std::function<SoundEmitter*()>([&c, beam] { return emitterOn(c, beam); });
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FakeClock clock;
    AudioEngine engine;
    Session s(clock, engine, 41, LossyLink::Faults{}, 4);
    Client& c = s.addClient();
    PlayerObject* ship = waitForShipInPlay(s, c);
    ASSERT_NE(ship, nullptr);
    audio::test::advance(44100);
    std::function<SoundEmitter*()> loop = k.fire(s, c, ship);
    Sound* sound = kiv->pResourceManager->get<Sound>(k.sound);
    ASSERT_TRUE(s.runUntil(
        [&] {
          SoundEmitter* e = loop();
          return e != nullptr && e->getSound() == sound;
        },
        2.0))
        << "the loop never started";
    audio::test::advance(5513);  // past any fade of a sound before it
    EXPECT_GT(loudness(audio::test::advance(3000), 0, 3000), 1e-3) << "the loop sounds";

    s.removeClient(c);  // the session ends on this machine: the role goes, then its tree
    kiv->pKivInput->keyTable[SavedSettings::running->keyFire] = 0;
    audio::test::advance(5513);  // a quarter of a second and a frame: any fade is over
    EXPECT_LT(loudness(audio::test::advance(44100), 0, 44100), 1e-9) << "a second after";
    audio::test::advance(441000);
    EXPECT_LT(loudness(audio::test::advance(44100), 0, 44100), 1e-9) << "eleven seconds after";
  }
}
