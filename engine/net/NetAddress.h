// An IPv4 UDP endpoint, held as the 16-byte socket address that the socket calls take.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <cstring>

struct NetAddress {
  sockaddr_in addr{};

  NetAddress() { addr.sin_family = AF_INET; }
  void clear() {
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
  }
  uint16_t port() const { return ntohs(addr.sin_port); }
  void setPort(uint16_t p) { addr.sin_port = htons(p); }
  // The four address bytes in network order.
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(&addr.sin_addr.s_addr); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(&addr.sin_addr.s_addr); }
  bool operator==(const NetAddress& o) const {
    return addr.sin_addr.s_addr == o.addr.sin_addr.s_addr && addr.sin_port == o.addr.sin_port;
  }
};
static_assert(sizeof(sockaddr_in) == 16);
