// IP addresses as the web host writes them, so that one address is always one text: IPv4 in
// dotted-quad form, IPv6 in its shortest form, and an IPv4 address written in IPv6 (a dual-stack
// socket's peer, ::ffff:a.b.c.d) as that IPv4 address.
#pragma once

#include <string>

struct sockaddr;

namespace ip_text {

// A socket's address; "?" when it is neither IPv4 nor IPv6.
std::string of(const sockaddr* address);
// An address given as text in either form, written as the host writes it; "" when it is none.
std::string of(const std::string& text);
// Whether the text (as the host writes it) is 0.0.0.0 or ::, the address of no one.
bool unspecified(const std::string& text);
// An address with a port as a URL writes it: [IPv6]:port.
std::string withPort(const std::string& text, int port);

}  // namespace ip_text
