/*
 * Feeds hand-made interface lists to the two functions that decide where a search broadcasts and
 * which networks its answers may come from, then checks the real list of the machine it runs on.
 * The first two tests need no particular network setup, because their addresses and flags are
 * built by the helpers here. Results are compared as whole vectors, so order and duplicates count
 * as well as content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Net.h"
#include "platform/NetInterfaces.h"

namespace {

using plat::net::Interface;

// Addresses are kept in network byte order. A text that does not parse fails the test but lets it
// continue with the value 0, since an ASSERT cannot be used in a function that returns a value.
uint32_t ip(const char* text) {
  uint32_t raw = 0;
  EXPECT_TRUE(plat::net::parseDottedQuad(text, &raw)) << text;
  return raw;
}

// Up and broadcast-capable, as an Ethernet or Wi-Fi card that is switched on.
Interface card(const char* name, const char* address, const char* mask) {
  // The loopback and point-to-point flags are not set here, so the cases rely on the defaults of
  // Interface for them.
  Interface i;
  i.name = name;
  i.ip = ip(address);
  i.netmask = ip(mask);
  i.up = true;
  i.broadcast = true;
  return i;
}

// Works on its own copy and replaces all four flags at once, so a case must state each of them,
// even those it leaves as card() set them.
Interface with(Interface i, bool up, bool loopback, bool broadcast, bool pointToPoint) {
  i.up = up;
  i.loopback = loopback;
  i.broadcast = broadcast;
  i.pointToPoint = pointToPoint;
  return i;
}

TEST(NetInterfaces, EachInterfaceThatTakesBroadcastsGivesItsDirectedBroadcastAddressOnce) {
  struct Case {
    const char* what;
    std::vector<Interface> interfaces;
    std::vector<const char*> broadcasts;
  };
  const Case cases[] = {
      {"a home network", {card("eth0", "192.168.1.20", "255.255.255.0")}, {"192.168.1.255"}},
      {"a larger one", {card("eth0", "172.16.5.4", "255.255.0.0")}, {"172.16.255.255"}},
      {"a small one", {card("eth0", "10.1.1.1", "255.255.255.252")}, {"10.1.1.3"}},
      {"every address of every card, in order",
       {card("eth0", "10.0.0.1", "255.255.255.0"), card("wlan0", "192.168.7.30", "255.255.255.0"),
        card("eth0", "10.9.0.1", "255.255.0.0")},
       {"10.0.0.255", "192.168.7.255", "10.9.255.255"}},
      {"two addresses on one network",
       {card("eth0", "10.0.0.1", "255.255.255.0"), card("eth0", "10.0.0.9", "255.255.255.0")},
       {"10.0.0.255"}},
      {"the loopback", {with(card("lo", "127.0.0.1", "255.0.0.0"), true, true, false, false)}, {}},
      {"a card that is down",
       {with(card("eth1", "10.0.0.1", "255.255.255.0"), false, false, true, false)},
       {}},
      {"a point-to-point link",
       {with(card("ppp0", "10.64.0.1", "255.255.255.255"), true, false, false, true)},
       {}},
      {"a point-to-point link that claims broadcasts",
       {with(card("tun0", "10.8.0.6", "255.255.255.0"), true, false, true, true)},
       {}},
      {"a link without broadcasts",
       {with(card("wg0", "10.7.0.2", "255.255.255.0"), true, false, false, false)},
       {}},
      {"a network of two", {card("eth0", "10.2.0.0", "255.255.255.254")}, {}},
      {"a network of one", {card("eth0", "10.3.0.1", "255.255.255.255")}, {}},
      {"no address yet", {card("eth0", "0.0.0.0", "0.0.0.0")}, {}},
      {"the loopback and a card",
       {with(card("lo", "127.0.0.1", "255.0.0.0"), true, true, false, false),
        card("veth0", "10.77.0.1", "255.255.255.0")},
       {"10.77.0.255"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> expected;
    // An empty list of expected texts leaves this vector empty, which means that nothing may be
    // broadcast at all.
    for (const char* b : c.broadcasts) expected.push_back(ip(b));
    EXPECT_EQ(plat::net::broadcastAddresses(c.interfaces), expected);
  }
}

// A search takes answers only from the networks its datagrams reach: the limited broadcast reaches
// every interface's, a directed broadcast or a machine's address the network that holds it.
TEST(NetInterfaces, TheNetworksReachedAreThoseOfTheInterfacesThatHoldTheDestinations) {
  using plat::net::Subnet;
  auto net = [](const char* address, const char* mask) { return Subnet{ip(address), ip(mask)}; };
  const Interface lo = with(card("lo", "127.0.0.1", "255.0.0.0"), true, true, false, false);
  const Interface eth0 = card("eth0", "192.168.1.20", "255.255.255.0");
  const Interface eth1 = card("eth1", "10.77.0.11", "255.255.0.0");
  // It still claims broadcasts, so being down is the only reason for leaving it out.
  const Interface down = with(card("eth2", "10.9.0.1", "255.255.255.0"), false, false, true, false);
  struct Case {
    const char* what;
    std::vector<Interface> interfaces;
    std::vector<const char*> destinations;
    std::vector<Subnet> networks;
  };
  const Case cases[] = {
      {"the limited broadcast: every interface that is up, the loopback's too",
       {lo, eth0, eth1, down},
       {"255.255.255.255"},
       {net("127.0.0.0", "255.0.0.0"), net("192.168.1.0", "255.255.255.0"), net("10.77.0.0", "255.255.0.0")}},
      {"a directed broadcast: its interface's",
       {lo, eth0, eth1},
       {"192.168.1.255"},
       {net("192.168.1.0", "255.255.255.0")}},
      {"the limited broadcast and the directed ones, each network once",
       {lo, eth0, eth1},
       {"255.255.255.255", "192.168.1.255", "10.77.255.255"},
       {net("127.0.0.0", "255.0.0.0"), net("192.168.1.0", "255.255.255.0"), net("10.77.0.0", "255.255.0.0")}},
      {"the loopback's broadcast address", {lo, eth0}, {"127.255.255.255"}, {net("127.0.0.0", "255.0.0.0")}},
      {"a machine on a network of this one's",
       {lo, eth0},
       {"192.168.1.7"},
       {net("192.168.1.0", "255.255.255.0")}},
      {"a network whose interface is down: the address alone",
       {lo, down},
       {"10.9.0.255"},
       {net("10.9.0.255", "255.255.255.255")}},
      {"a machine beyond every network: the address alone",
       {lo, eth0},
       {"203.0.113.5"},
       {net("203.0.113.5", "255.255.255.255")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> to;
    for (const char* d : c.destinations) to.push_back(ip(d));
    EXPECT_EQ(plat::net::networksReached(c.interfaces, to), c.networks);
  }
  const Subnet home = net("192.168.1.0", "255.255.255.0");
  EXPECT_TRUE(home.contains(ip("192.168.1.200")));
  EXPECT_FALSE(home.contains(ip("192.168.2.200")));
}

// Every machine has its loopback, and a search never broadcasts there.
TEST(NetInterfaces, TheListHoldsTheLoopbackWhichTheSearchLeavesOut) {
  std::vector<Interface> found;
  ASSERT_EQ(plat::net::listInterfaces(&found), 0);
  auto lo =
      std::find_if(found.begin(), found.end(), [](const Interface& i) { return i.ip == ip("127.0.0.1"); });
  // This must stop the test, because the lines below read through the iterator.
  ASSERT_NE(lo, found.end());
  EXPECT_TRUE(lo->loopback);
  EXPECT_TRUE(lo->up);
  EXPECT_EQ(lo->netmask, ip("255.0.0.0"));
  // With network byte order held in a little-endian integer, the lowest byte is the first part of
  // the address, so this rules out all of 127.x.y.z.
  for (uint32_t b : plat::net::broadcastAddresses(found)) EXPECT_NE(b & 0xFF, 127u);
}

}  // namespace
