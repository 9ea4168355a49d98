#include "tools/masterserver/SphereIndex.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "tools/masterserver/Player.h"

namespace {

// A leaf splits beyond this many places, down to cells of about a metre.
constexpr size_t kLeafPoints = 8;
constexpr int kMaxDepth = 24;
// How far a cell's bound may stray from the distances it bounds through rounding, in km: far more
// than rounding does, far less than any distance a player could tell apart.
constexpr double kSlackKm = 0.01;

struct Unit {
  double v[3];
};

Unit unit(const plat::math::Vec3& a) {
  double x = a.x, y = a.y, z = a.z;
  double l = std::sqrt(x * x + y * y + z * z);
  return {{x / l, y / l, z / l}};
}

Unit normalised(double x, double y, double z) {
  double l = std::sqrt(x * x + y * y + z * z);
  return {{x / l, y / l, z / l}};
}

double angle(const Unit& a, const Unit& b) {
  double c = a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
  return std::acos(std::clamp(c, -1.0, 1.0));
}

// The cube face a direction falls on (the axis of its largest component, and its sign) and where on
// that face, each coordinate from -1 to 1.
struct FacePlace {
  int face;
  double s, t;
};

FacePlace facePlace(const Unit& u) {
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(u.v[i]) > std::fabs(u.v[axis])) axis = i;
  double m = std::fabs(u.v[axis]);
  return {axis * 2 + (u.v[axis] < 0.0 ? 1 : 0), u.v[(axis + 1) % 3] / m, u.v[(axis + 2) % 3] / m};
}

Unit facePoint(int face, double s, double t) {
  int axis = face / 2;
  double p[3];
  p[axis] = face % 2 == 1 ? -1.0 : 1.0;
  p[(axis + 1) % 3] = s;
  p[(axis + 2) % 3] = t;
  return normalised(p[0], p[1], p[2]);
}

bool samePlace(const plat::math::Vec3& a, const plat::math::Vec3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

struct SphereIndex::Node {
  struct Point {
    plat::math::Vec3 at;
    std::vector<Player*> players;  // by arrival
  };

  Node(int face, double s0, double t0, double size, int depth)
      : face(face), s0(s0), t0(t0), size(size), depth(depth) {
    center = facePoint(face, s0 + size / 2, t0 + size / 2);
    // The cell is a convex patch of less than a hemisphere around its centre: its corners are the
    // farthest points from the centre.
    for (double s : {s0, s0 + size})
      for (double t : {t0, t0 + size}) radius = std::max(radius, angle(center, facePoint(face, s, t)));
  }

  bool leaf() const { return !child[0]; }
  int childFor(const FacePlace& p) const {
    return (p.s >= s0 + size / 2 ? 1 : 0) + (p.t >= t0 + size / 2 ? 2 : 0);
  }
  // No place in the cell is nearer to q than this, in km.
  double boundKm(const Unit& q) const {
    return std::max(0.0, angle(q, center) - radius) * Player::EARTH_RADIUS_KM;
  }

  int face;
  double s0, t0, size;
  int depth;
  Unit center{};
  double radius = 0.0;
  size_t players = 0;  // in the cell
  size_t points = 0;   // places in the cell
  std::unique_ptr<Node> child[4];
  std::vector<Point> leafPoints;
};

SphereIndex::SphereIndex() = default;
SphereIndex::~SphereIndex() = default;

void SphereIndex::insert(Player& player, const plat::math::Vec3& at) {
  FacePlace place = facePlace(unit(at));
  std::unique_ptr<Node>& root = faces[place.face];
  if (!root) root = std::make_unique<Node>(place.face, -1.0, -1.0, 2.0, 0);
  Node* path[kMaxDepth + 1];
  int depth = 0;
  Node* n = root.get();
  for (;;) {
    path[depth++] = n;
    ++n->players;
    if (n->leaf()) break;
    n = n->child[n->childFor(place)].get();
  }
  ++count;
  for (Node::Point& p : n->leafPoints) {
    if (!samePlace(p.at, at)) continue;
    auto later = std::upper_bound(p.players.begin(), p.players.end(), &player,
                                  [](const Player* a, const Player* b) { return a->arrival < b->arrival; });
    p.players.insert(later, &player);
    return;
  }
  n->leafPoints.push_back({at, {&player}});
  for (int i = 0; i < depth; ++i) ++path[i]->points;
  if (n->leafPoints.size() > kLeafPoints && n->depth < kMaxDepth) split(*n);
}

void SphereIndex::split(Node& leaf) {
  double half = leaf.size / 2;
  for (int i = 0; i < 4; ++i)
    leaf.child[i] = std::make_unique<Node>(leaf.face, leaf.s0 + (i & 1 ? half : 0.0),
                                           leaf.t0 + (i & 2 ? half : 0.0), half, leaf.depth + 1);
  for (Node::Point& p : leaf.leafPoints) {
    Node& c = *leaf.child[leaf.childFor(facePlace(unit(p.at)))];
    c.players += p.players.size();
    ++c.points;
    c.leafPoints.push_back(std::move(p));
  }
  leaf.leafPoints.clear();
  leaf.leafPoints.shrink_to_fit();
  for (auto& c : leaf.child)
    if (c->leafPoints.size() > kLeafPoints && c->depth < kMaxDepth) split(*c);
}

void SphereIndex::erase(Player& player, const plat::math::Vec3& at) {
  FacePlace place = facePlace(unit(at));
  Node* path[kMaxDepth + 1];
  int depth = 0;
  for (Node* n = faces[place.face].get(); n != nullptr;
       n = n->leaf() ? nullptr : n->child[n->childFor(place)].get())
    path[depth++] = n;
  if (depth == 0) return;
  Node& leaf = *path[depth - 1];
  auto point = std::find_if(leaf.leafPoints.begin(), leaf.leafPoints.end(),
                            [&](const Node::Point& p) { return samePlace(p.at, at); });
  if (point == leaf.leafPoints.end()) return;
  auto standing = std::find(point->players.begin(), point->players.end(), &player);
  if (standing == point->players.end()) return;
  point->players.erase(standing);
  --count;
  for (int i = 0; i < depth; ++i) --path[i]->players;
  if (!point->players.empty()) return;
  *point = std::move(leaf.leafPoints.back());
  leaf.leafPoints.pop_back();
  for (int i = 0; i < depth; ++i) --path[i]->points;
  if (path[0]->players == 0) {
    faces[place.face].reset();
    return;
  }
  // The highest cell that now holds few places becomes a leaf again.
  for (int i = 0; i < depth - 1; ++i) {
    if (path[i]->points > kLeafPoints / 2) continue;
    Node& merged = *path[i];
    for (auto& c : merged.child) {
      gather(*c, merged);
      c.reset();
    }
    return;
  }
}

void SphereIndex::gather(Node& node, Node& into) {
  for (Node::Point& p : node.leafPoints) into.leafPoints.push_back(std::move(p));
  if (node.leaf()) return;
  for (auto& c : node.child) gather(*c, into);
}

Player* SphereIndex::nearest(const plat::math::Vec3& from, double limitKm, const Player* skip,
                             double* distanceKm) const {
  Unit q = unit(from);
  Player* best = nullptr;
  double bestKm = std::numeric_limits<double>::infinity();
  auto within = [&] { return std::min(limitKm, bestKm) + kSlackKm; };
  auto later = [](const std::pair<double, const Node*>& a, const std::pair<double, const Node*>& b) {
    return a.first > b.first;
  };
  pending.clear();
  auto consider = [&](const Node& n) {
    if (n.players == 0) return;
    double bound = n.boundKm(q);
    if (bound > within()) return;
    pending.emplace_back(bound, &n);
    std::push_heap(pending.begin(), pending.end(), later);
  };
  for (const auto& root : faces)
    if (root) consider(*root);
  while (!pending.empty()) {
    std::pop_heap(pending.begin(), pending.end(), later);
    auto [bound, n] = pending.back();
    pending.pop_back();
    // Cells come nearest bound first: none of the rest can hold anything nearer, nor as near.
    if (bound > within()) break;
    if (!n->leaf()) {
      for (const auto& c : n->child) consider(*c);
      continue;
    }
    for (const Node::Point& p : n->leafPoints) {
      double d = Player::distanceKm(from, p.at);
      if (d > limitKm || d > bestKm) continue;
      auto standing =
          std::find_if(p.players.begin(), p.players.end(), [&](const Player* x) { return x != skip; });
      if (standing == p.players.end()) continue;
      if (best == nullptr || d < bestKm || (*standing)->arrival < best->arrival) {
        best = *standing;
        bestKm = d;
      }
    }
  }
  if (best != nullptr && distanceKm != nullptr) *distanceKm = bestKm;
  return best;
}
