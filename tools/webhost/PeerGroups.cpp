/*
 * Builds the widest-to-narrowest list of group names for a peer, letting inet_pton decide whether
 * the text is IPv4, IPv6 or neither.
 */
#include "tools/webhost/PeerGroups.h"

#include <arpa/inet.h>

#include "tools/webhost/AddressQuota.h"

std::vector<std::string> peerGroupsOf(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    const size_t lastDot = address.rfind('.');
    // Cutting at the last dot leaves the three bytes that a /24 shares.
    return {address.substr(0, lastDot) + ".0/24", address};
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1)
    return {AddressQuota::keyOf(address, 48) + "/48", AddressQuota::keyOf(address, 64) + "/64", address};
  return {address};
}
