// An IPv4 UDP endpoint, a plain 16-byte value laid out as the socket address of the system calls:
// the family, the port and the four address bytes in network order, eight zero bytes. The settings
// file stores it in this form.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Net.h"

class ByteRecord;

class NetAddress {
 public:
  static constexpr int SIZE = 16;
  static constexpr uint16_t FAMILY_INET = 2;

  NetAddress() = default;
  // The raw value is the four address bytes as they lie in memory: -1 is the broadcast address,
  // 0 the wildcard.
  NetAddress(uint32_t rawIP, int port);
  NetAddress(const std::string& host, int port);
  // "host:port"; the port is read as a number with its fraction dropped, and without ':' it is 0.
  explicit NetAddress(const std::string& hostAndPort);

  void clear();
  // Looks the host up with the system resolver. A failed lookup leaves the cleared address, logs
  // why and returns false.
  bool setBoth(const std::string& host, int port);
  void setIP(uint32_t rawIP);
  uint32_t getIP() const;
  void setPort(int port);  // host order; outside 0..65535 wraps as the 16-bit field does
  int getPort() const;
  uint8_t* bytes() { return ip; }  // the four address bytes in network order
  const uint8_t* bytes() const { return ip; }

  std::string toString() const;  // "%d.%d.%d.%d:%d"
  // True when the text is a dotted quad, ':' and a port 1 to 65535, and nothing else but white space
  // after it: the form a server's reply must have before it becomes an address.
  static bool isValidText(const std::string& text);

  bool operator==(const NetAddress& other) const;
  bool sameIP(const NetAddress& other) const;

  // The 16 bytes of the stored form. Reading takes the address and the port; the family and the
  // zero bytes are always those of an IPv4 address.
  void transfer(ByteRecord& record);

  plat::net::Endpoint endpoint() const;
  static NetAddress fromEndpoint(const plat::net::Endpoint& e);

 private:
  uint16_t family = FAMILY_INET;
  uint8_t port[2] = {};
  uint8_t ip[4] = {};
  uint8_t zero[8] = {};
};
static_assert(sizeof(NetAddress) == NetAddress::SIZE);
