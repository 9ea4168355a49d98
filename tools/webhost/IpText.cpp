/*
 * Writes addresses in one spelling, whether they come from a socket or as text. Text is parsed
 * into a socket address and passed to the other overload, so both routes end in the same
 * formatting.
 */
#include "tools/webhost/IpText.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ip_text {

std::string of(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (address == nullptr) return text;
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&ip))
      inet_ntop(AF_INET, &ip.s6_addr[12], text, sizeof text);
    else
      inet_ntop(AF_INET6, &ip, text, sizeof text);
  }
  return text;
}

std::string of(const std::string& text) {
  // c_str() would end at an embedded NUL and let the rest go unnoticed.
  if (text.find('\0') != std::string::npos) return "";
  sockaddr_in a{};
  a.sin_family = AF_INET;
  if (inet_pton(AF_INET, text.c_str(), &a.sin_addr) == 1) return of(reinterpret_cast<const sockaddr*>(&a));
  sockaddr_in6 a6{};
  a6.sin6_family = AF_INET6;
  if (inet_pton(AF_INET6, text.c_str(), &a6.sin6_addr) == 1)
    return of(reinterpret_cast<const sockaddr*>(&a6));
  return "";
}

bool unspecified(const std::string& text) {
  return text == "0.0.0.0" || text == "::";
}

std::string withPort(const std::string& text, int port) {
  // A colon marks IPv6, which needs brackets to keep the port apart: "::" with port 80 gives
  // "[::]:80".
  const std::string host = text.find(':') != std::string::npos ? "[" + text + "]" : text;
  return host + ":" + std::to_string(port);
}

}  // namespace ip_text
