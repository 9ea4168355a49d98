/*
 * Server-side chaser: whenever the navigator has no command left, one new curved flight is sent
 * towards a randomly picked player's ship, aimed at where the ship stands at that moment and not
 * corrected on the way.
 */
#include "game/enemies/VorpletKamikaze.h"

#include <cmath>

#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(VorpletKamikaze, Vorplet, Hashed, &RuntimeClass::make<VorpletKamikaze>);

using namespace enemysupport;

void VorpletKamikaze::tick(double time, double dt) {
  Vorplet::tick(time, dt);
  onServer([this] {
    Navigator* nav = getNavigator();
    if (nav == nullptr || nav->getCurrentCommand() != nullptr) return;
    RootObject* root = RootObject::current();
    PlayerInfo* player = root != nullptr ? root->findRandomPlayerInfo_local() : nullptr;
    auto* ship = player != nullptr ? static_cast<PlayerObject*>(player->ship.get()) : nullptr;
    Vec3 target;
    // No player, one out of the game or one without a ship: a random field point keeps the
    // creature moving.
    if (player == nullptr || player->outOfGame || ship == nullptr) {
      target = randomFieldPoint();
    } else {
      target = ship->position;
    }
    // Heading 0 gives the vector (10, 0), so the curve sets out along the present heading.
    float a = nav->worldHeading;
    flyBezierAsSent(this, 100.0f, false,
                    {{position, Vec3{10.0f * std::cos(a), 10.0f * std::sin(a), 0.0f}}, {target, Vec3{}}});
  });
}
