// The machine's IPv4 interfaces as the system lists them, the broadcast addresses through which a
// search reaches every machine on the networks they are on, and those networks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::net {

// One IPv4 address of an interface; address and mask in network order, as an Endpoint's.
struct Interface {
  std::string name;
  uint32_t ip = 0;
  uint32_t netmask = 0;
  bool up = false;
  bool loopback = false;
  bool broadcast = false;  // the link takes broadcasts
  bool pointToPoint = false;
};

// A network as an interface holds it: its address (the host bits clear) and mask, in network order.
struct Subnet {
  uint32_t address = 0;
  uint32_t netmask = 0;
  bool contains(uint32_t ip) const { return ((ip ^ address) & netmask) == 0; }
  bool operator==(const Subnet&) const = default;
};

// Every IPv4 address of every interface, read afresh (an interface that came up since counts);
// 0 or the error code.
int listInterfaces(std::vector<Interface>* out);

// The directed broadcast address (every host bit set) of each interface that is up, not loopback,
// broadcast-capable and not point-to-point, each once, in the order of the list. A mask of 31 or
// 32 bits leaves no host bits to set: such a network has no broadcast address.
std::vector<uint32_t> broadcastAddresses(const std::vector<Interface>& interfaces);

// The networks that datagrams to the destinations reach without a router, each once: for the
// limited broadcast that of every interface that is up (a copy of the game on this machine answers
// from the loopback's), for any other destination those of the interfaces that are up whose network
// holds it (a directed broadcast address, or a machine there), and where none does, the destination
// alone.
std::vector<Subnet> networksReached(const std::vector<Interface>& interfaces,
                                    const std::vector<uint32_t>& destinations);

}  // namespace plat::net
