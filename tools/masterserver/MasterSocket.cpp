/*
 * Opens and binds a non-blocking UDP socket, then hands out datagrams one at a time through a
 * single reused packet. A failure during setup is fatal through check, while a failure to receive
 * or send is only logged. A caller sleeps in wait, then calls receive until it gives null, and is
 * done with each packet before it asks for the next.
 */
#include "tools/masterserver/MasterSocket.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Packet.h"
#include "platform/Net.h"

namespace {

void check(int error, const char* call) {
  if (error != 0)
    kivdetail::failStatement(plat::net::errorName(error), call, "MasterSocket::MasterSocket", KIV_SOURCE,
                             __LINE__);
}

}  // namespace

MasterSocket::MasterSocket(const NetAddress& bindAddress)
    : received(std::make_unique<Packet>(NetConnection::MAX_DATAGRAM)), bound(bindAddress) {
  int error = 0;
  socket = plat::net::UdpSocket::open(&error);
  // Must come before the next line, which already uses the socket.
  check(error, "socket");
  check(socket->setNonBlocking(true), "fcntl(O_NONBLOCK)");
  check(socket->setReceiveBuffer(NetConnection::RECEIVE_BUFFER_SIZE), "setsockopt(SO_RCVBUF)");
  Logger::logFrom("MasterSocket::MasterSocket", "Binding to address: %s.", bound.toString().c_str());
  check(socket->bind(bound.endpoint()), "bind");
  plat::net::Endpoint at;
  // Binding to port 0 lets the system choose a port, so the address is read back; if that fails,
  // the requested one stays.
  if (socket->localEndpoint(&at) == 0) bound = NetAddress::fromEndpoint(at);
  Logger::logFrom("MasterSocket::MasterSocket", "Bound to address: %s.", bound.toString().c_str());
}

MasterSocket::~MasterSocket() = default;

bool MasterSocket::wait(int timeoutMs) {
  return socket->waitReadable(timeoutMs);
}

Packet* MasterSocket::receive() {
  plat::net::Endpoint from;
  uint32_t toIp = 0;  // not asked for
  int size = 0, error = 0;
  // Only a refusal goes round again. The break in the switch leaves just the switch and the one
  // after it the loop, so what follows has a datagram.
  for (;;) {
    switch (socket->receiveFrom(received->getBuffer(), NetConnection::MAX_DATAGRAM, &from, &toIp, &size,
                                &error)) {
      case plat::net::UdpSocket::Received::Nothing:
        return nullptr;
      case plat::net::UdpSocket::Received::Refused:
        continue;  // an earlier reply found no one; it says nothing of what waits
      case plat::net::UdpSocket::Received::Failed:
        KIV_LOG("WARNING: recvmsg() failed with error %s.", plat::net::errorName(error).c_str());
        return nullptr;
      case plat::net::UdpSocket::Received::Datagram:
        break;
    }
    break;
  }
  received->setReceived(size);
  received->sourceAddress = NetAddress::fromEndpoint(from);
  return received.get();
}

// A datagram that cannot be sent is dropped after the warning, without a retry; the caller is not
// told.
void MasterSocket::send(Packet& datagram, const NetAddress& to) {
  int error = socket->sendTo(datagram.getBuffer(), datagram.getLength(), to.endpoint());
  if (error != 0) KIV_LOG("WARNING: sendto() failed with error %s.", plat::net::errorName(error).c_str());
}
