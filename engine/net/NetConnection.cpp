/*
 * Runs a UDP socket that does not block: it sends and receives datagrams, counts the traffic and
 * can imitate a slow or lossy line. Both ways of construction go through open, and nothing can be
 * sent or received before it. receiveRaw reads into the one shared receivePacket; receive hands
 * that packet out at once or, under simulated delay, parks an extracted one in inQsimulated until
 * it is due. Callers give packets back through releasePacket. Sending and receiving both count
 * into the record that getStats supplies, and drawStatGraph plots those records.
 */
#include "engine/net/NetConnection.h"

#include <algorithm>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/net/Packet.h"
#include "platform/Net.h"
#include "platform/Sys.h"

// A failed socket call is fatal with the error's name as the message and the call as the statement.
#define NET_CHECK(error, statementText)                                                               \
  do {                                                                                                \
    int netError_ = (error);                                                                          \
    if (netError_ != 0)                                                                               \
      kivdetail::failStatement(getWSAErrorString(netError_), statementText, KIV_FUNCTION, KIV_SOURCE, \
                               __LINE__);                                                             \
  } while (0)

namespace {

// With crtRand in 0 to 32767 the result stays below 1, so a loss of 0 drops nothing and a loss of
// 1 drops every datagram.
double crtFraction() {
  return plat::sys::crtRand() / 32768.0;
}

}  // namespace

NetConnection::NetConnection(const NetAddress& address) : NetConnection(address, Unchecked{}) {
  const char* call = nullptr;
  int error = open(&call);
  NET_CHECK(error, call);
}

// Leaves the socket unopened, so that tryOpen can report a failure where the public constructor
// ends fatally.
NetConnection::NetConnection(const NetAddress& address, Unchecked)
    : bindAddress(address), receivePacket(std::make_unique<Packet>(MAX_DATAGRAM)) {}

// The caller owns the connection returned. The error text is written only on failure, when the
// half-opened object is deleted on the way out.
NetConnection* NetConnection::tryOpen(const NetAddress& address, std::string* error) {
  std::unique_ptr<NetConnection> made(new NetConnection(address, Unchecked{}));
  const char* call = nullptr;
  int code = made->open(&call);
  if (code == 0) return made.release();
  *error = getWSAErrorString(code);
  KIV_LOG("Could not bind to %s: %s", address.toString().c_str(), error->c_str());
  return nullptr;
}

// Its log lines are the constructor's, whichever way the socket is opened.
int NetConnection::open(const char** failedCall) {
  // failedCall is set ahead of each step, so on an early return it names the step that failed;
  // after success it still names the last one.
  const char* const from = "NetConnection::NetConnection";
  int error = 0;
  wsaSocket = plat::net::UdpSocket::open(&error);
  *failedCall = "SOCKET_ERROR";
  if (error != 0) return error;
  *failedCall = "ioctlsocket(wsaSocket, FIONBIO, &nonBlocking)";
  if ((error = wsaSocket->setNonBlocking(true)) != 0) return error;
  *failedCall = "setsockopt(wsaSocket, SOL_SOCKET, SO_RCVBUF, (char*) &receiveBufferSize, sizeof(int))";
  if ((error = wsaSocket->setReceiveBuffer(RECEIVE_BUFFER_SIZE)) != 0) return error;
  *failedCall = "setsockopt(wsaSocket, SOL_SOCKET, SO_BROADCAST, (char*) &allowBroadcasting, sizeof(int))";
  if ((error = wsaSocket->setBroadcast(true)) != 0) return error;
  // A LAN peer is answered out of the interface its datagrams come in on.
  *failedCall = "setsockopt(wsaSocket, IPPROTO_IP, IP_PKTINFO, (char*) &on, sizeof(int))";
  if ((error = wsaSocket->setReceiveDestination(true)) != 0) return error;
  Logger::logFrom(from, "Binding to address: %s.", bindAddress.toString().c_str());
  *failedCall = "bind(wsaSocket,address.getSockAddr(),sizeofSockAddr)";
  if ((error = wsaSocket->bind(bindAddress.endpoint())) != 0) return error;
  plat::net::Endpoint bound;
  // A bind to port 0 lets the system choose, and this fetches the port it chose. If the query
  // fails, the address asked for stays.
  if (wsaSocket->localEndpoint(&bound) == 0) bindAddress = NetAddress::fromEndpoint(bound);
  Logger::logFrom(from, "Bound to address: %s.", bindAddress.toString().c_str());
  Logger::logFrom(from, "Done.");
  return 0;
}

NetConnection::~NetConnection() = default;

// A failed send is only logged; callers that must know use trySend.
void NetConnection::sendRaw(Packet& packet, const NetAddress& address, const plat::net::Arrival& via) {
  int error = trySend(packet, address, via);
  if (error != 0) KIV_LOG("WARNING: sendto() failed with error %s.", getWSAErrorString(error).c_str());
}

int NetConnection::trySend(Packet& packet, const NetAddress& address, const plat::net::Arrival& via) {
  packet.timestamp = kiv->getTime();
  int length = packet.getLength();
  int error = wsaSocket->sendTo(packet.getBuffer(), length, address.endpoint(), via);
  // Counted even when the send failed. A payload of 100 bytes adds 100 to payloadOut and 100 plus
  // HEADER_BYTES to bytesOut.
  NetStats* s = getStats();
  NetStats::count(s->packetsOut, 1);
  NetStats::count(s->bytesOut, length + NetStats::HEADER_BYTES);
  NetStats::count(s->payloadOut, length);
  return error;
}

Packet* NetConnection::receiveRaw() {
  Packet& p = *receivePacket;
  // The same packet serves every call, so its contents last only until the next one, and whatever
  // the previous datagram left in these fields is reset first.
  p.setReceived(0);
  p.sourceNode = nullptr;
  p.sequence = -1;
  p.moreFragments = false;
  plat::net::Endpoint from;
  plat::net::Arrival arrival;
  int size = 0, error = 0;
  switch (wsaSocket->receiveFrom(p.getBuffer(), MAX_DATAGRAM, &from, &arrival, &size, &error)) {
    // A refusal is treated like an empty socket: the caller's loop ends, and datagrams still
    // queued wait for the next call.
    case plat::net::UdpSocket::Received::Nothing:
    case plat::net::UdpSocket::Received::Refused:
      return nullptr;
    case plat::net::UdpSocket::Received::Failed:
      KIV_LOG("WARNING: recvfrom() failed with error %s.", getWSAErrorString(error).c_str());
      // A failure is returned as an empty packet with a cleared sender, and is counted too,
      // because null would mean that nothing is waiting.
      from = {};
      arrival = {};
      size = 0;
      break;
    case plat::net::UdpSocket::Received::Datagram:
      break;
  }
  p.setReceived(size);
  p.sourceAddress = NetAddress::fromEndpoint(from);
  p.arrival = arrival;
  p.timestamp = kiv->getTime();
  NetStats* s = getStats();
  NetStats::count(s->packetsIn, 1);
  NetStats::count(s->bytesIn, size + NetStats::HEADER_BYTES);
  NetStats::count(s->payloadIn, size);
  return &p;
}

Packet* NetConnection::receive() {
  while (Packet* p = receiveRaw()) {
    if (crtFraction() < loss) {
      NetStats::count(getStats()->packetsLost, 1);
      return nullptr;  // the caller's receive loop ends for this step
    }
    // Without simulated delay the shared packet goes out directly, ahead of packets still held
    // from an earlier setting.
    if (latency == 0.0 && jitter == 0.0) return p;
    // The held packet needs storage of its own, as the next receiveRaw overwrites the shared one.
    std::unique_ptr<Packet> held = p->extract(p->getLength());
    // A latency of 0.1 and a jitter of 0.05 make it due between 0.1 and 0.15 after its arrival.
    held->timestamp = p->timestamp + latency + crtFraction() * jitter;
    inQsimulated.push_back(std::move(held));
  }
  double now = kiv->getTime();
  for (auto it = inQsimulated.begin(); it != inQsimulated.end(); ++it) {
    // The first due packet in order of arrival wins, so jitter can reorder: of two held until
    // 10.14 and 10.11, a call at 10.12 returns the second.
    if ((*it)->timestamp > now) continue;
    Packet* due = it->release();
    inQsimulated.erase(it);
    return due;
  }
  return nullptr;
}

// Packets from the simulation queue belong to the caller and are deleted here; the shared one
// stays with the connection.
void NetConnection::releasePacket(Packet* packet) {
  if (packet != receivePacket.get()) delete packet;
}

NetStats* NetConnection::getStats() {
  double now = kiv->getTime();
  // The current record serves until its end has passed.
  if (!statsList.empty() && !(now > statsList.back()->end)) return statsList.back().get();
  double start = now;
  if (!statsList.empty()) {
    // A record joins the totals only when it closes, so totalStats does not include the current
    // one.
    totalStats.add(*statsList.back());
    // Records join without gaps. A call adds at most one, so after a long pause they catch up with
    // the clock call by call.
    start = statsList.back()->end;
  }
  statsList.push_back(std::make_unique<NetStats>(start));
  if (statsList.back()->end - historyLength > statsList.front()->start) statsList.pop_front();
  return statsList.back().get();
}

// Affects receiving only. Latency and jitter are in the units of kiv->getTime(), loss is a
// fraction from 0 to 1, and packets already held keep their due time.
void NetConnection::setSimulation(double newLatency, double newJitter, double newLoss) {
  latency = newLatency;
  jitter = newJitter;
  loss = newLoss;
}

std::string NetConnection::getWSAErrorString(int code) {
  return plat::net::errorName(code);
}

// Sockets need no start-up on this system; the log keeps the lines of the sequence.
void NetConnection::initWSA() {
  KIV_LOG("Starting...");
  KIV_LOG("Done.");
}

void NetConnection::deinitWSA() {
  KIV_LOG("Starting...");
  KIV_LOG("Done.");
}

void NetConnection::drawStatGraph(float left, float top, float right, float bottom, const char* label,
                                  int32_t NetStats::*counter) const {
  const auto n = static_cast<int32_t>(statsList.size());
  // One record makes no line, and the spacing below divides by n - 1.
  if (n < 2) return;
  int32_t largest = 0;
  for (const auto& record : statsList) largest = std::max(largest, (*record).*counter);
  // Leaves headroom above the peak: a largest value of 80 gives a scale of 100, so the peak
  // reaches 80% of the height. The floor of 0.001 avoids a division by zero when all counts are 0.
  const double scale = std::max(static_cast<double>(largest), 0.001) * 1.25;
  VertexBuffer line(n);
  for (int32_t i = 0; i < n; ++i) {
    const double value = (*statsList[static_cast<size_t>(i)]).*counter;
    line.vertices[i] = {left + (right - left) * static_cast<float>(i) / static_cast<float>(n - 1),
                        static_cast<float>(bottom + value / scale * (top - bottom)),
                        0.0f,
                        0xFFFFFF00,
                        0.0f,
                        0.0f};
  }
  line.upload();
  kiv->pKivGraphics->dxDevice->setTransform(plat::gfx::TransformType::World, plat::math::identity());
  line.draw(nullptr, plat::gfx::prim::LineStrip, 0, -1);

  auto* font = static_cast<FontQuad*>(kiv->pResourceManager->find("fontTiny", true));
  const Vertex& end = line.vertices[n - 1];
  // Prints the last record but one, since the newest may still be filling.
  font->printAt(end.x, end.y, 0.0f, 0xFFFFFFFF, 0,
                Kiv::format("%d", (*statsList[static_cast<size_t>(n - 2)]).*counter));
  font->printAt(left, top, 0.0f, 0xFFFFFFFF, 0, Kiv::format("%d", largest));
  font->printAt(left, bottom, 0.0f, 0xFFFFFFFF, FontQuad::BOTTOM, label);
}
