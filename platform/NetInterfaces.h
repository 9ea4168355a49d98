// The machine's IPv4 interfaces as the system lists them, and the broadcast addresses through which
// a search reaches every machine on the networks they are on.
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

// Every IPv4 address of every interface, read afresh (an interface that came up since counts);
// 0 or the error code.
int listInterfaces(std::vector<Interface>* out);

// The directed broadcast address (every host bit set) of each interface that is up, not loopback,
// broadcast-capable and not point-to-point, each once, in the order of the list. A mask of 31 or
// 32 bits leaves no host bits to set: such a network has no broadcast address.
std::vector<uint32_t> broadcastAddresses(const std::vector<Interface>& interfaces);

}  // namespace plat::net
