/*
 * Reads the machine's IPv4 addresses from the system into a plain list; the broadcast targets and
 * reachable networks are then worked out from that list alone, without further system calls.
 * Addresses and masks stay in network order, since bitwise operations give the same result in any
 * byte order.
 */
#include "platform/NetInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>

namespace plat::net {

namespace {

uint32_t addressOf(const sockaddr* a) {
  return a != nullptr && a->sa_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr
                                                 : 0;
}

}  // namespace

// An interface with several IPv4 addresses gives one entry for each. On failure the list is left
// empty.
int listInterfaces(std::vector<Interface>* out) {
  out->clear();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return errno;
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    Interface found;
    found.name = i->ifa_name != nullptr ? i->ifa_name : "";
    found.ip = addressOf(i->ifa_addr);
    found.netmask = addressOf(i->ifa_netmask);
    found.up = (i->ifa_flags & IFF_UP) != 0;
    found.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    found.broadcast = (i->ifa_flags & IFF_BROADCAST) != 0;
    found.pointToPoint = (i->ifa_flags & IFF_POINTOPOINT) != 0;
    out->push_back(found);
  }
  freeifaddrs(list);
  return 0;
}

std::vector<uint32_t> broadcastAddresses(const std::vector<Interface>& interfaces) {
  std::vector<uint32_t> found;
  for (const Interface& i : interfaces) {
    if (!i.up || i.loopback || !i.broadcast || i.pointToPoint || i.ip == 0) continue;
    // The comparison is by size, so the mask must be in host order: a /24 leaves 255 and passes, a
    // /31 leaves 1 and a /32 leaves 0.
    if (~ntohl(i.netmask) <= 1u) continue;
    const uint32_t b = i.ip | ~i.netmask;
    if (std::find(found.begin(), found.end(), b) == found.end()) found.push_back(b);
  }
  return found;
}

std::vector<Subnet> networksReached(const std::vector<Interface>& interfaces,
                                    const std::vector<uint32_t>& destinations) {
  std::vector<Subnet> found;
  auto add = [&found](const Subnet& net) {
    if (std::find(found.begin(), found.end(), net) == found.end()) found.push_back(net);
  };
  for (uint32_t to : destinations) {
    bool reached = false;
    for (const Interface& i : interfaces) {
      if (!i.up || i.ip == 0) continue;
      const Subnet net{i.ip & i.netmask, i.netmask};
      if (to != 0xFFFFFFFFu && !net.contains(to)) continue;
      add(net);
      reached = true;
    }
    // The full mask makes a network that contains this one address only.
    if (!reached) add({to, 0xFFFFFFFFu});
  }
  return found;
}

}  // namespace plat::net
