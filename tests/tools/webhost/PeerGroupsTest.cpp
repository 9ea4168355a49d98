/*
 * Checks which held connection has to give way when a newcomer wants a place. peerGroupsOf() turns
 * an address into the list of groups it stands in, from its widest network to the address itself,
 * and PeerGroups counts its entries along such paths. The table test adds each held connection
 * under its index, so the answer of giving() is directly an index into the list. The last test
 * takes entries out again through the handles that add() returned and follows how the answer
 * moves.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/webhost/PeerGroups.h"

namespace {

// An IPv4 address stands in its /24, an IPv6 address in its /48 and its /64, the widest first.
// Text that is no address becomes a group of its own, so such senders are still counted.
TEST(PeerGroups, AnAddressStandsInItsNetworks) {
  EXPECT_EQ(peerGroupsOf("198.51.100.7"), (std::vector<std::string>{"198.51.100.0/24", "198.51.100.7"}));
  EXPECT_EQ(peerGroupsOf("2001:db8:1:2:3::9"),
            (std::vector<std::string>{"2001:db8:1::/48", "2001:db8:1:2::/64", "2001:db8:1:2:3::9"}));
  EXPECT_EQ(peerGroupsOf("?"), (std::vector<std::string>{"?"}));
}

// Connections held, each an address (numbered in the order they came), then a newcomer: whose
// connection gives way for it, or none.
struct Case {
  const char* what;
  std::vector<std::string> held;
  std::string newcomer;
  // No value means that nobody gives way and the newcomer finds no place.
  std::optional<int> gives;  // the index in `held`
};

// Several connections of one and the same address.
std::vector<std::string> times(int n, const std::string& address) {
  return std::vector<std::string>(static_cast<size_t>(n), address);
}

std::vector<std::string> each(int n, const std::string& before, const std::string& after = "") {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(before + std::to_string(i) + after);
  return out;
}

// The right list follows the left one, so its first entry has the index a.size(). The expected
// indexes rest on this: after each(10, ...) the next address is number 10.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const char kProxy[] = "127.0.0.1";

std::vector<Case> cases() {
  return {
      {"a thousand /24s holding one each: none gives way to a newcomer of another", each(1000, "10.", ".0.1"),
       "192.0.2.1", std::nullopt},
      {"one /24 holding two among those holding one: its oldest gives way",
       each(10, "10.", ".0.1") + std::vector<std::string>{"192.0.2.5", "192.0.2.6"}, "198.51.100.1", 10},
      {"two that hold as many as the newcomer's would do not",
       {"192.0.2.5", "192.0.2.6"},
       "192.0.2.7",
       std::nullopt},
      {"the network holding the most gives from its address holding the most",
       std::vector<std::string>{"192.0.2.5", "192.0.2.6"} + times(3, "192.0.2.7") + times(2, "198.51.100.1"),
       "203.0.113.1", 2},
      {"within the newcomer's own network, its address holding the most gives",
       times(4, "192.0.2.5") + std::vector<std::string>{"192.0.2.6"} + times(3, "198.51.100.1"), "192.0.2.9",
       0},
      {"the newcomer's own network of one each: none", each(6, "192.0.2.") + times(3, "198.51.100.1"),
       "192.0.2.99", std::nullopt},
      {"the newcomer's own address, holding the most: never its own older one", times(5, "192.0.2.5"),
       "192.0.2.5", std::nullopt},
      {"an IPv6 /48 of 256 /64s gives way to another /48, from its /64 that holds the most",
       std::vector<std::string>{"2001:db8:0:0::1"} + each(256, "2001:db8:0:", "::1"), "2001:db8:1::1", 0},
      {"the newcomer's /48 holds the most, its /64 one of many of one each: none",
       each(8, "2001:db8:0:", "::1") + times(2, "198.51.100.1"), "2001:db8:0:ff::1", std::nullopt},
      {"within the newcomer's /48, a /64 of many addresses gives",
       std::vector<std::string>{"2001:db8:0:1::1", "2001:db8:0:1::2", "2001:db8:0:1::3", "2001:db8:0:2::1"},
       "2001:db8:0:3::1", 0},
      {"the proxy holding the most gives way only when no other network holds more than the newcomer's would",
       times(5, kProxy) + each(3, "10.", ".0.1"), "192.0.2.1", 0},
      {"before the proxy, any other network that holds more", times(5, kProxy) + times(2, "192.0.2.5"),
       "198.51.100.1", 5},
      {"the proxy's own newcomer, the proxy holding the most: none", times(5, kProxy) + times(2, "192.0.2.5"),
       kProxy, std::nullopt},
  };
}

// The proxy's path is its address alone, without a /24 above it, so it is weighed as a single
// group.
std::vector<std::string> pathOf(const std::string& address) {
  return address == kProxy ? std::vector<std::string>{address} : peerGroupsOf(address);
}

TEST(PeerGroups, TheNetworkThatHoldsTheMostGivesItsOldestWhileItHoldsMoreThanTheNewcomersWould) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    PeerGroups<int> groups(kProxy);
    // The order of the add() calls is the age of the connections, and the index is the value that
    // giving() hands back.
    for (size_t i = 0; i < c.held.size(); ++i) groups.add(pathOf(c.held[i]), static_cast<int>(i));
    EXPECT_EQ(groups.giving(pathOf(c.newcomer)), c.gives);
    // giving() only names the one to go; it takes nothing out, so the size is still that of the
    // list.
    EXPECT_EQ(groups.size(), static_cast<int>(c.held.size()));
  }
}

// What leaves no longer counts: the network that held the most holds fewer, then nothing of it is
// left, and another gives way.
TEST(PeerGroups, WhatIsTakenOutNoLongerCounts) {
  // Made without a proxy, so the addresses here are all weighed alike.
  PeerGroups<int> groups;
  std::vector<PeerGroups<int>::Handle> handles;
  for (int i = 0; i < 3; ++i) handles.push_back(groups.add(peerGroupsOf("192.0.2.5"), i));
  handles.push_back(groups.add(peerGroupsOf("198.51.100.1"), 3));
  handles.push_back(groups.add(peerGroupsOf("198.51.100.2"), 4));
  EXPECT_EQ(groups.giving(peerGroupsOf("203.0.113.1")), 0);
  groups.remove(handles[0]);
  // Both /24s hold two now, and the answer is the older entry.
  EXPECT_EQ(groups.giving(peerGroupsOf("203.0.113.1")), 1);
  groups.remove(handles[1]);
  groups.remove(handles[2]);
  // The /24 of two addresses holds the most now; the first of them gives.
  EXPECT_EQ(groups.giving(peerGroupsOf("203.0.113.1")), 3);
  groups.remove(handles[3]);
  // The entry left is alone in its network, which is no more than the newcomer's would hold, so
  // nobody gives way.
  EXPECT_EQ(groups.giving(peerGroupsOf("203.0.113.1")), std::nullopt);
  groups.remove(handles[4]);
  EXPECT_EQ(groups.size(), 0);
}

}  // namespace
