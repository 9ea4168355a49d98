// Navigation on a server without a network: a navigator like an enemy's and a group frame to fly
// in; and commands made the way the game makes them, for the current role.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/RPC.h"
#include "engine/graphics/Renderable.h"
#include "engine/net/Server.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/NavOrbit.h"
#include "game/core/NavRotate.h"
#include "game/core/Navigator.h"
#include "support/TestEngine.h"

// Stands for the group that holds an enemy: only its world matrix and angle count.
class NavGroupFrame : public Renderable {
  KIV_DECLARE_CLASS()
};

// Created, registered with the current role, constructed, post-replicated, given its points and
// its end weight, then queued on the navigator.
NavGotoBezier* queueBezier(Navigator* nav, float speed, bool speedIsRate,
                           const std::vector<std::pair<plat::math::Vec3, plat::math::Vec3>>& points,
                           float weightEnd = -1.0f);
NavGotoLinear* queueLinear(Navigator* nav, float speed, bool speedIsRate, const plat::math::Vec3& target,
                           float weightEnd = -1.0f);
NavOrbit* queueOrbit(Navigator* nav, float speed, bool speedIsRate, const plat::math::Vec3& centre,
                     float sweep, bool clockwise);
NavRotate* queueRotate(Navigator* nav, float heading, float angularSpeed);

// The call of the registered name read from the target's reference and what `write` puts after
// it; `refused` tells whether the read failed or the call refuses what it names.
std::unique_ptr<RPC> readCall(const char* name, KivBase* target, const std::function<void(Packet&)>& write,
                              bool* refused);

// Empty when the two flights are the same to the last bit (speed, and every segment's points,
// tangents and length), else what differs first: a machine's copy of a server's flight must fly it
// exactly as the server does.
std::string flightDifference(const NavGotoBezier& a, const NavGotoBezier& b);

struct NavigationWorld {
  // The engine's configuration text, as TestEngine takes it.
  explicit NavigationWorld(const std::string& config = "");

  // Placed and turned, linked under the root and made the navigator's group.
  NavGroupFrame* joinGroup(const plat::math::Vec3& position, float angle);
  void tick(double dt);
  void run(double seconds, double dt);
  bool isAlive(const KivBase* object) const;

  TestEngine engine;
  Server server{NetRole::GAME_LOCAL, 4, NetSettings{}};
  Navigator* nav = nullptr;
  double time = 0.0;
};
