// The web host's connections without their headers, grouped by the networks of their peers (an
// IPv4 address within its /24; an IPv6 one within its /48, then its /64), each address's oldest
// first, and the fair choice of the one that gives way when a newcomer needs room: at each level the
// group that holds the most gives, when it holds more than the newcomer's own would with it; within
// the newcomer's own group the choice goes on a level down; and none gives way when no group holds
// more, so that a thousand peers holding one each never turn an older one out. One top group may be
// named to give way last (a trusted proxy, whose one address is many senders).
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// The groups of an address, widest first and the address itself last: "a.b.c.0/24", "a.b.c.d" for
// IPv4; the /48, the /64 and the address for IPv6; any other text stands alone.
std::vector<std::string> peerGroupsOf(const std::string& address);

template <class Item>
class PeerGroups {
  struct Node;

 public:
  using Path = std::vector<std::string>;

  explicit PeerGroups(std::string lastToGive = "") : last(std::move(lastToGive)) {}
  PeerGroups(const PeerGroups&) = delete;
  PeerGroups& operator=(const PeerGroups&) = delete;

  // Where an item stands, to take it out again.
  struct Handle {
    Node* leaf = nullptr;
    typename std::list<Item>::iterator at;
  };

  Handle add(const Path& path, Item item) {
    Node* n = &root;
    for (const std::string& key : path) {
      std::unique_ptr<Node>& child = n->children[key];
      if (child == nullptr) {
        child = std::make_unique<Node>();
        child->key = key;
        child->parent = n;
        child->givesLast = n == &root && !last.empty() && key == last;
      }
      n = child.get();
    }
    n->items.push_back(std::move(item));
    Handle h{n, std::prev(n->items.end())};
    for (Node* m = n; m != nullptr; m = m->parent) reweigh(m, +1);
    return h;
  }

  void remove(const Handle& h) {
    h.leaf->items.erase(h.at);
    for (Node* m = h.leaf; m != nullptr;) {
      Node* parent = m->parent;
      reweigh(m, -1);
      if (parent != nullptr && m->held == 0) {
        const std::string key = m->key;  // the node goes with the entry
        parent->children.erase(key);
      }
      m = parent;
    }
  }

  // The item that gives way for a newcomer of that path, or none.
  std::optional<Item> giving(const Path& path) const {
    const Node* n = &root;
    for (const std::string& key : path) {
      const auto found = n->children.find(key);
      const Node* own = found != n->children.end() ? found->second.get() : nullptr;
      const int wouldHold = (own != nullptr ? own->held : 0) + 1;
      // The other group that holds the most, then the one that gives last (ranked after all).
      const Node* most = nullptr;
      for (const Node* c : n->ranked)
        if (c != own && !c->givesLast) {
          most = c;
          break;
        }
      const Node* lastOne = n->ranked.empty() ? nullptr : *n->ranked.rbegin();
      if (lastOne == own || (lastOne != nullptr && !lastOne->givesLast)) lastOne = nullptr;
      for (const Node* c : {most, lastOne})
        if (c != nullptr && c->held > wouldHold) return oldestOfLargest(c);
      if (own == nullptr) return std::nullopt;
      n = own;
    }
    return std::nullopt;
  }

  int size() const { return root.held; }

 private:
  struct Rank {
    bool operator()(const Node* a, const Node* b) const {
      return std::tie(a->givesLast, b->held, a->key) < std::tie(b->givesLast, a->held, b->key);
    }
  };
  struct Node {
    std::string key;
    Node* parent = nullptr;
    int held = 0;  // items at and below it
    bool givesLast = false;
    std::unordered_map<std::string, std::unique_ptr<Node>> children;
    std::set<const Node*, Rank> ranked;  // the children, the one that holds the most first
    std::list<Item> items;               // at an address: oldest first
  };

  // A node's count changes by `by`, its place among its siblings with it.
  static void reweigh(Node* m, int by) {
    if (m->parent != nullptr) m->parent->ranked.erase(m);
    m->held += by;
    if (m->parent != nullptr && m->held > 0) m->parent->ranked.insert(m);
  }

  // Down the groups that hold the most to an address, and its oldest.
  static Item oldestOfLargest(const Node* n) {
    while (!n->ranked.empty()) n = *n->ranked.begin();
    return n->items.front();
  }

  std::string last;
  Node root;
};
