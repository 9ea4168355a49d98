// The super weapon on a server: what the player's presses launch, and when.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Kiv.h"
#include "game/core/PlayerObject.h"
#include "game/core/ProfileManager.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/SuperMissile.h"
#include "support/ShootingRange.h"

using plat::math::Vec3;

namespace {

// The control as the player's next input brings it, in the coming frame.
void holdControl(ShootingRange& r, bool held) {
  PlayerInfo* p = r.player;
  // The frame count is raised only while the input is sent, then put back, so the input counts for
  // the next frame and the count is left as found.
  ++kiv->frames;
  p->local_sendInput(p->pointerPos, p->controlPos, false, held, 0, 0, true);
  --kiv->frames;
}

// Frames of 0.02 s with the control held or not, one entry per stretch.
void play(ShootingRange& r, std::initializer_list<std::pair<bool, int>> script) {
  for (const auto& [held, frames] : script) {
    for (int i = 0; i < frames; ++i) {
      // The input is sent again before each frame, so a stretch of true is one unbroken hold with
      // no release in it.
      holdControl(r, held);
      r.frame(0.02);
    }
  }
}

}  // namespace

TEST(SuperWeapon, EachFreshPressLaunchesOneWhileMissilesRemainWhateverTheHeat) {
  struct Case {
    const char* what;
    int missiles;
    bool overheated;
    int state;
    int launched;
  };
  // With three missiles the two presses launch two and leave one. With a single missile the first
  // press uses it up and the second finds none.
  const Case cases[] = {
      {"no missile left", 0, false, PlayerObject::IN_PLAY, 0},
      {"held for a second, then pressed again", 3, false, PlayerObject::IN_PLAY, 2},
      {"overheated, with one missile", 1, true, PlayerObject::IN_PLAY, 1},
      {"a ship not in play", 3, false, PlayerObject::DESTROYED, 0},
  };
  for (const Case& c : cases) {
    ShootingRange r;
    OnRole on(r.world.server);
    r.player->setSuperWeaponCount(c.missiles);
    r.ship()->state = c.state;
    if (c.overheated) {
      r.ship()->setBlaster(0.0f);
      r.ship()->setBlasterRecharging(true);
    }
    // Fifty frames of 0.02 s make the one-second hold, then a release of 0.1 s makes the next
    // press a fresh one.
    play(r, {{true, 50}, {false, 5}, {true, 5}, {false, 5}});
    if (c.overheated) {
      // Still overheated after the whole script, so the launch cannot be put down to a blaster
      // that had recovered.
      ASSERT_TRUE(r.ship()->bOverheated) << c.what;
    }
    EXPECT_EQ(r.wave().missilesUsed, c.launched) << c.what;
    EXPECT_EQ(r.player->missiles, c.missiles - c.launched) << c.what;
  }
}

TEST(SuperWeapon, AMissileFliesAtTheCentreFromTheShipAndWithTheMineUnlockedInALocalGameAMineStaysThere) {
  for (bool mine : {false, true}) {
    ShootingRange r;
    OnRole on(r.world.server);
    ProfileManager::running->getCurrent().unlockEnabled[5] = mine ? 1 : 0;
    r.player->setSuperWeaponCount(1);
    r.ship()->truePosition = {300.0f, -200.0f, 0.0f};
    // An idle frame runs after truePosition is set, and only then is position read as the launch
    // point.
    play(r, {{false, 1}});
    const Vec3 at = r.ship()->position;
    play(r, {{true, 1}});
    std::vector<KivBase*> shots = r.shots();
    ASSERT_EQ(shots.size(), 1u) << mine;
    auto* missile = dynamic_cast<SuperMissile*>(shots[0]);
    auto* laid = dynamic_cast<SuperMine*>(shots[0]);
    ASSERT_EQ(missile != nullptr, !mine);
    ASSERT_EQ(laid != nullptr, mine);
    if (laid != nullptr) {
      EXPECT_EQ(laid->position, at);
      play(r, {{false, 10}});
      EXPECT_EQ(laid->position, at) << "a mine does not move";
      continue;
    }
    // From (300, -200) the way to the centre is (-300, 200), about 2.55 radians.
    const float h = std::atan2(200.0f, -300.0f);
    EXPECT_FLOAT_EQ(missile->heading, h);
    const Vec3 d = missile->position - at;
    // This is the sideways distance from the line along the heading, so it is zero anywhere on
    // that line.
    EXPECT_NEAR(d.x * std::sin(h) - d.y * std::cos(h), 0.0f, 1e-3) << "from the ship towards the centre";
    // The speed after one tick is 25 + 150 · 0.02 = 28, so the limit is 0.56 units; a missile that
    // has not moved yet passes too.
    EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y), 28.0f * 0.02f + 1e-3f) << "at most a frame's flight away";
  }
}
