/*
 * Replays a recording: a header, then messages, each preceded by its time and its length.
 * playbackHeader comes first, since it reads the first time and ties recorded time to the running
 * clock through clockOffset. Each getNextPacket call then hands over at most one due message and
 * reads the time of the one after it, so the file stands at a length between calls.
 */
#include "engine/net/NetPlayback.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "platform/Fs.h"

namespace {

bool readBytes(plat::fs::File& file, void* out, uint32_t n) {
  return file.read(out, n) == n;
}

// Shifts make the value independent of the machine's byte order: 34 12 gives 0x1234.
uint64_t littleEndian(const uint8_t* b, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
  return v;
}

// A text field up to its first zero byte.
std::string fieldText(const uint8_t* b, size_t field) {
  size_t n = 0;
  while (n < field && b[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(b), n);
}

}  // namespace

NetPlayback::NetPlayback(const std::string& path) {
  try {
    file = plat::fs::File::openRead(path);
  } catch (const plat::fs::FileException&) {
    file.reset();
  }
}

NetPlayback::~NetPlayback() = default;

bool NetPlayback::readTime(double* time) {
  uint8_t b[8];
  if (!readBytes(*file, b, 8)) return false;
  uint64_t bits = littleEndian(b, 8);
  std::memcpy(time, &bits, sizeof *time);
  // A NaN would count as due at once and an infinity might never come due, so either ends the
  // playback.
  return std::isfinite(*time);
}

void NetPlayback::playbackHeader(uint32_t& nodeId, const std::string& gameName,
                                 const std::string& gameVersion) {
  if (file == nullptr) return;
  uint8_t h[52];
  if (!readBytes(*file, h, sizeof h)) return;
  if (fieldText(h, 32) != gameName || fieldText(h + 32, 16) != gameVersion) return;
  nodeId = static_cast<uint32_t>(littleEndian(h + 48, 4));
  double first = 0.0;
  if (!readTime(&first)) return;
  ended = false;
  clockOffset = kiv->getTime() - first;
  recordTime = first;
  nextRecordTime = kiv->getTime();  // first + offset, without the rounding: due at once
}

std::unique_ptr<Packet> NetPlayback::getNextPacket(bool skipWait) {
  if (ended || file == nullptr) return nullptr;
  double now = kiv->getTime();
  if (now < nextRecordTime) return nullptr;
  uint8_t lengthBytes[4];
  if (!readBytes(*file, lengthBytes, 4)) {
    ended = true;
    return nullptr;
  }
  auto length = static_cast<int32_t>(littleEndian(lengthBytes, 4));
  // Checked before the buffer is allocated, so a damaged length cannot ask for gigabytes.
  if (length < 0 || length > Node::MAX_MESSAGE) {
    ended = true;
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (length > 0 && !readBytes(*file, bytes.data(), static_cast<uint32_t>(length))) {
    ended = true;
    return nullptr;
  }
  std::unique_ptr<Packet> message = Packet::forReading(bytes.data(), length);
  message->timestamp = recordTime;
  double next = 0.0;
  if (readTime(&next)) {
    recordTime = next;
    nextRecordTime = next + clockOffset;
    if (skipWait) {
      // The shift stays for all later messages, keeping their spacing: at now 10 with offset 4, a
      // next time of 9 is due at 13; the offset becomes 1, and 9 + 1 is 10.
      clockOffset -= nextRecordTime - now;
      nextRecordTime = now;
    }
  } else {
    ended = true;  // after this last message
  }
  return message;
}
