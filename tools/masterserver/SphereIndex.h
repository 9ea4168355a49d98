// Places on the globe, each with the players who stand there, searched nearest first: a quadtree on
// each face of the cube around the globe. Every cell knows a cap of the globe that holds it, so a
// search passes over the cells that cannot hold anything nearer than what it has found.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Math.h"

class Player;

class SphereIndex {
 public:
  SphereIndex();
  ~SphereIndex();
  SphereIndex(const SphereIndex&) = delete;
  SphereIndex& operator=(const SphereIndex&) = delete;

  // The place is a direction (Player::located); erase takes the place the player was inserted at.
  void insert(Player& player, const plat::math::Vec3& at);
  void erase(Player& player, const plat::math::Vec3& at);
  size_t size() const { return count; }

  // The player nearest to `from` by Player::distanceKm and no farther than limitKm, other than
  // `skip`; of equals, the earliest registered. Null when there is none.
  Player* nearest(const plat::math::Vec3& from, double limitKm, const Player* skip, double* distanceKm) const;

 private:
  struct Node;
  void split(Node& leaf);
  static void gather(Node& node, Node& into);

  std::unique_ptr<Node> faces[6];
  size_t count = 0;
  mutable std::vector<std::pair<double, const Node*>> pending;  // the search's cells, by bound
};
