/*
 * Wraps an IPv4 UDP socket and the name lookups around it. Addresses stay in network byte order
 * throughout, while ports are converted at the edge between Endpoint and sockaddr_in. Failures
 * come back as numbers: errno values from the socket calls, resolver codes from resolve, and
 * errorName turns both into text. Sends and receives go through sendmsg and recvmsg, because only
 * these carry the control data that tells which local address a datagram arrived on and lets an
 * answer leave from it.
 */
#include "platform/Net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::net {

namespace {

sockaddr_in toSockAddr(const Endpoint& e) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(e.port);
  a.sin_addr.s_addr = e.ip;
  return a;
}

Endpoint fromSockAddr(const sockaddr_in& a) {
  return {a.sin_addr.s_addr, ntohs(a.sin_port)};
}

// Must receive the system call's result directly, before another call can overwrite errno.
int lastError(int result) {
  return result < 0 ? errno : 0;
}

int setIntOption(int fd, int level, int name, int value) {
  return lastError(setsockopt(fd, level, name, &value, sizeof value));
}

}  // namespace

std::unique_ptr<UdpSocket> UdpSocket::open(int* error) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  *error = fd < 0 ? errno : 0;
  return fd < 0 ? nullptr : std::unique_ptr<UdpSocket>(new UdpSocket(fd));
}

UdpSocket::~UdpSocket() {
  close(fd_);
}

int UdpSocket::setNonBlocking(bool on) {
  int flags = fcntl(fd_, F_GETFL, 0);
  if (flags < 0) return errno;
  // Changes the one bit within the flags just read, so the descriptor's other status flags
  // survive.
  flags = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return lastError(fcntl(fd_, F_SETFL, flags));
}

int UdpSocket::setReceiveBuffer(int bytes) {
  return setIntOption(fd_, SOL_SOCKET, SO_RCVBUF, bytes);
}

int UdpSocket::setBroadcast(bool on) {
  return setIntOption(fd_, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

int UdpSocket::bind(const Endpoint& local) {
  sockaddr_in a = toSockAddr(local);
  return lastError(::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a));
}

// After a bind to port 0 this gives the port the system picked. On failure `out` is left alone.
int UdpSocket::localEndpoint(Endpoint* out) const {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int r = getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  if (r == 0) *out = fromSockAddr(a);
  return lastError(r);
}

int UdpSocket::sendTo(const void* data, int size, const Endpoint& to) {
  return sendTo(data, size, to, Arrival{});
}

// Unless `via` is known, no control data is attached and the system's routing picks the interface
// and source address.
int UdpSocket::sendTo(const void* data, int size, const Endpoint& to, const Arrival& via) {
  sockaddr_in a = toSockAddr(to);
  iovec payload{const_cast<void*>(data), static_cast<size_t>(size)};
  msghdr message{};
  message.msg_name = &a;
  message.msg_namelen = sizeof a;
  message.msg_iov = &payload;
  message.msg_iovlen = 1;
  // The buffer is raw bytes that the CMSG macros treat as a cmsghdr, so it needs that alignment
  // and room for the padding CMSG_SPACE counts.
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  if (via.known()) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = via.interfaceIndex;
    // On a send, ipi_spec_dst is the source address of the outgoing datagram.
    info.ipi_spec_dst.s_addr = via.localIp;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
  }
  ssize_t n;
  // A signal may interrupt the call before anything is sent, so it is repeated. A datagram goes
  // out whole or not at all, which leaves no partial count to handle.
  do {
    n = sendmsg(fd_, &message, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? errno : 0;
}

int UdpSocket::setReceiveDestination(bool on) {
  return setIntOption(fd_, IPPROTO_IP, IP_PKTINFO, on ? 1 : 0);
}

UdpSocket::Received UdpSocket::receiveFrom(void* buffer, int capacity, Endpoint* from, int* size,
                                           int* error) {
  return receive(buffer, capacity, from, nullptr, nullptr, size, error);
}

UdpSocket::Received UdpSocket::receiveFrom(void* buffer, int capacity, Endpoint* from, uint32_t* toIp,
                                           int* size, int* error) {
  return receive(buffer, capacity, from, toIp, nullptr, size, error);
}

UdpSocket::Received UdpSocket::receiveFrom(void* buffer, int capacity, Endpoint* from, Arrival* arrival,
                                           int* size, int* error) {
  return receive(buffer, capacity, from, nullptr, arrival, size, error);
}

// The three receiveFrom forms end here, with null for what their caller didn't ask. `from`, `toIp`
// and `arrival` are written only when a datagram came. One longer than `capacity` is cut to fit.
UdpSocket::Received UdpSocket::receive(void* buffer, int capacity, Endpoint* from, uint32_t* toIp,
                                       Arrival* arrival, int* size, int* error) {
  sockaddr_in a{};
  iovec data{buffer, static_cast<size_t>(capacity)};
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))];
  msghdr message{};
  message.msg_name = &a;
  message.msg_namelen = sizeof a;
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  do {
    n = recvmsg(fd_, &message, 0);
  } while (n < 0 && errno == EINTR);
  *error = 0;
  *size = 0;
  // Zero counts as well: an empty datagram is valid in UDP and doesn't mean a closed connection.
  if (n >= 0) {
    *from = fromSockAddr(a);
    *size = static_cast<int>(n);
    // Cleared first, because the address record comes only when setReceiveDestination has turned
    // it on.
    if (toIp != nullptr) *toIp = 0;
    if (arrival != nullptr) *arrival = {};
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
      in_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      // The two addresses can differ. For a broadcast, ipi_addr is the broadcast address from the
      // header, while ipi_spec_dst is the local address, which can serve as the source of an
      // answer.
      if (toIp != nullptr) *toIp = info.ipi_addr.s_addr;
      if (arrival != nullptr) *arrival = {info.ipi_ifindex, info.ipi_spec_dst.s_addr};
    }
    return Received::Datagram;
  }
  // errno still belongs to recvmsg here, so no other call may come in between. Nothing and Refused
  // leave `error` at 0; a refusal tells of an earlier send, not of a broken socket.
  if (errno == EAGAIN || errno == EWOULDBLOCK) return Received::Nothing;
  if (errno == ECONNREFUSED || errno == ECONNRESET) return Received::Refused;
  *error = errno;
  return Received::Failed;
}

// A timeout of 0 only looks, and a negative one waits without limit. Each interruption starts the
// full timeout again. A pending socket error also returns true, and the next receive collects it.
bool UdpSocket::waitReadable(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

int resolve(const std::string& host, uint32_t* ip) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  int r = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  // EAI_SYSTEM only says that the reason is in errno, so that positive value replaces it. The
  // other resolver codes are negative, which lets errorName tell the two kinds apart by sign.
  if (r == EAI_SYSTEM) r = errno != 0 ? errno : EAI_FAIL;
  if (r == 0 && found == nullptr) r = EAI_NONAME;
  if (r == 0) *ip = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  if (found != nullptr) freeaddrinfo(found);
  return r;
}

bool parseDottedQuad(const std::string& text, uint32_t* ip) {
  in_addr a{};
  if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  *ip = a.s_addr;
  return true;
}

std::string errorName(int code) {
  static const std::pair<int, const char*> kResolver[] = {
      {EAI_AGAIN, "EAI_AGAIN"},     {EAI_BADFLAGS, "EAI_BADFLAGS"},     {EAI_FAIL, "EAI_FAIL"},
      {EAI_FAMILY, "EAI_FAMILY"},   {EAI_MEMORY, "EAI_MEMORY"},         {EAI_NONAME, "EAI_NONAME"},
      {EAI_SERVICE, "EAI_SERVICE"}, {EAI_SOCKTYPE, "EAI_SOCKTYPE"},     {EAI_OVERFLOW, "EAI_OVERFLOW"},
      {EAI_NODATA, "EAI_NODATA"},   {EAI_ADDRFAMILY, "EAI_ADDRFAMILY"},
  };
  if (code < 0) {
    for (const auto& [value, name] : kResolver)
      if (value == code) return name;
  } else if (code > 0) {
    // Gives the symbol, such as ENOENT, or null for an unknown number, which then falls through to
    // the numeric text, as 0 does.
    if (const char* name = strerrorname_np(code)) return name;
  }
  return "error " + std::to_string(code);
}

}  // namespace plat::net
