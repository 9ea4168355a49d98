// The game's reader of the master server's datagrams on any bytes: what it takes, written again by
// the master server's writers, reads back the same; the probe test never reads past the data.
#include <cstdlib>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/Packet.h"
#include "fuzz/FuzzEngine.h"

using Protocol = MasterServerProtocol;

VQ4_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(Protocol::PACKET_CAPACITY)) return 0;
  auto in = Packet::forReading(data, static_cast<int>(size));
  (void)Protocol::isProbe(*in);
  Protocol::Reply reply;
  if (!Protocol::readReply(*in, &reply)) {
    if (reply.type != -1) std::abort();
    return 0;
  }
  Packet out(Protocol::PACKET_CAPACITY);
  switch (reply.type) {
    case Protocol::TYPE_ERROR:
      Protocol::writeError(out, reply.reason);
      break;
    case Protocol::TYPE_REGISTERED:
      Protocol::writeRegistered(out, reply.interval, reply.token, reply.takesReports);
      break;
    case Protocol::TYPE_MATCH:
      Protocol::writeMatch(out, reply.match);
      break;
    default:
      std::abort();
  }
  // A 16-bit float beyond the writer's clamp comes back clamped.
  auto rewritten = [](float f) { return Packet::halfToFloat(Packet::floatToHalf(f)); };
  auto again = Packet::forReading(out.getBuffer(), out.getLength());
  Protocol::Reply back;
  if (!Protocol::readReply(*again, &back) || back.type != reply.type || back.reason != reply.reason ||
      back.interval != reply.interval || back.token != reply.token ||
      back.takesReports != reply.takesReports || back.match.youHost != reply.match.youHost ||
      !(back.match.peer == reply.match.peer) ||
      back.match.peerLocation.x != rewritten(reply.match.peerLocation.x) ||
      back.match.peerLocation.y != rewritten(reply.match.peerLocation.y) ||
      back.match.peerLocation.z != rewritten(reply.match.peerLocation.z))
    std::abort();
  return 0;
}
