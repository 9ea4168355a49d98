/*
 * Converts an IPv4 address and port between host names, text, the stored record and the socket
 * layer's endpoint. The IP goes through setIP and getIP as an unswapped copy of its bytes, while
 * setPort and getPort turn the port between host order and network order. Construction from text
 * runs through setBoth and may therefore wait for a name lookup, whose failure shows only as a
 * cleared address.
 */
#include "engine/net/NetAddress.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ByteRecord.h"
#include "engine/core/Config.h"
#include "engine/core/Logger.h"

NetAddress::NetAddress(uint32_t rawIP, int port) {
  setIP(rawIP);
  setPort(port);
}

NetAddress::NetAddress(const std::string& host, int port) {
  setBoth(host, port);
}

NetAddress::NetAddress(const std::string& hostAndPort) {
  size_t colon = hostAndPort.find(':');
  if (colon == std::string::npos) {
    setBoth(hostAndPort, 0);
    return;
  }
  // A number that does not fit a port gives port 0 rather than a wrapped one.
  double value = 0.0;
  int port = 0;
  if (readsAsDouble(hostAndPort.substr(colon + 1), &value) && value >= 0.0 && value < 65536.0)
    port = static_cast<int>(value);
  setBoth(hostAndPort.substr(0, colon), port);
}

void NetAddress::clear() {
  *this = NetAddress();
}

bool NetAddress::setBoth(const std::string& host, int newPort) {
  clear();
  uint32_t raw = 0;
  int error = plat::net::resolve(host, &raw);
  if (error != 0) {
    Logger::logFrom("NetAddress::setBoth", "Could not resolve host '%s' (%s).", host.c_str(),
                    plat::net::errorName(error).c_str());
    return false;
  }
  // The port is set only after the lookup has succeeded, so a failure never leaves a port without
  // an address.
  setIP(raw);
  setPort(newPort);
  return true;
}

void NetAddress::setIP(uint32_t rawIP) {
  std::memcpy(ip, &rawIP, 4);
}

uint32_t NetAddress::getIP() const {
  uint32_t raw;
  std::memcpy(&raw, ip, 4);
  return raw;
}

void NetAddress::setPort(int p) {
  uint16_t v = static_cast<uint16_t>(p);
  // High byte first: 7777 is 0x1E61 and is kept as 1E 61.
  port[0] = static_cast<uint8_t>(v >> 8);
  port[1] = static_cast<uint8_t>(v);
}

int NetAddress::getPort() const {
  return port[0] << 8 | port[1];
}

std::string NetAddress::toString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%d.%d.%d:%d", ip[0], ip[1], ip[2], ip[3], getPort());
  return buf;
}

bool NetAddress::isValidText(const std::string& text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return false;
  std::string trimmed = text.substr(0, end + 1);
  size_t colon = trimmed.find(':');
  if (colon == std::string::npos) return false;
  uint32_t raw;
  if (!plat::net::parseDottedQuad(trimmed.substr(0, colon), &raw)) return false;
  std::string digits = trimmed.substr(colon + 1);
  // Five digits at most keep std::stoi from overflowing; 99999 still gets through here and fails
  // the range test below.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  int p = std::stoi(digits);
  return p >= 1 && p <= 65535;
}

// The family and the zero bytes are not compared.
bool NetAddress::operator==(const NetAddress& other) const {
  return sameIP(other) && std::memcmp(port, other.port, 2) == 0;
}

bool NetAddress::sameIP(const NetAddress& other) const {
  return std::memcmp(ip, other.ip, 4) == 0;
}

void NetAddress::transfer(ByteRecord& record) {
  uint8_t image[SIZE] = {};
  if (record.isWriting()) {
    // The family is written low byte first whatever the machine's order; the port and the IP
    // already lie in network order and are copied as they are.
    image[0] = static_cast<uint8_t>(family);
    image[1] = static_cast<uint8_t>(family >> 8);
    std::memcpy(image + 2, port, 2);
    std::memcpy(image + 4, ip, 4);
  }
  record.bytes(0, image, SIZE);
  if (!record.isWriting()) {
    // Restores the family and the zero bytes, whatever the record held in their place.
    clear();
    std::memcpy(port, image + 2, 2);
    std::memcpy(ip, image + 4, 4);
  }
}

plat::net::Endpoint NetAddress::endpoint() const {
  return {getIP(), static_cast<uint16_t>(getPort())};
}

NetAddress NetAddress::fromEndpoint(const plat::net::Endpoint& e) {
  return NetAddress(e.ip, e.port);
}
