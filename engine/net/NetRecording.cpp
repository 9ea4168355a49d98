/*
 * Gathers each record in memory and hands it to the file in one write. While file is null the next
 * record counts as the first and takes the header in front, so writeHeader has to run before it. A
 * FileException at any step sets failed, and later calls to record do nothing.
 */
#include "engine/net/NetRecording.h"

#include <cstring>

#include "engine/net/Packet.h"
#include "platform/Fs.h"

namespace {

void put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  // Low byte first on every machine: 300 in 4 bytes becomes 44, 1, 0, 0.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A text in a field of fixed size, terminated and padded with zero bytes.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t field) {
  // A 40-character name in a field of 32 keeps 31 characters, which leaves one byte for the
  // terminator.
  size_t n = text.size() < field - 1 ? text.size() : field - 1;
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  out.insert(out.end(), field - n, 0);
}

}  // namespace

NetRecording::NetRecording(const std::string& path) : path(path) {}

NetRecording::~NetRecording() = default;

void NetRecording::writeHeader(uint32_t nodeId, const std::string& gameName, const std::string& gameVersion) {
  header.clear();
  putText(header, gameName, 32);
  putText(header, gameVersion, 16);
  put(header, nodeId, 4);
}

void NetRecording::record(const Packet& message) {
  if (failed) return;
  std::vector<uint8_t> bytes;
  if (file == nullptr) bytes = header;
  uint64_t time;
  std::memcpy(&time, &message.timestamp, sizeof time);
  put(bytes, time, 8);
  int32_t length = message.getLength();
  put(bytes, static_cast<uint32_t>(length), 4);
  bytes.insert(bytes.end(), message.getBuffer(), message.getBuffer() + length);
  try {
    if (file != nullptr) {
      file->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
      return;
    }
    std::string temporary = path + ".tmp";
    try {
      auto made = plat::fs::File::createWrite(temporary);
      made->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
      // Synced before the rename: the other way round, a power cut could leave path naming an
      // incomplete file.
      made->sync();
      if (!plat::fs::renameFile(temporary, path)) throw plat::fs::FileException::fromErrno(0, path);
      file = std::move(made);
    } catch (const plat::fs::FileException&) {
      plat::fs::removeFile(temporary);
      throw;
    }
  } catch (const plat::fs::FileException&) {
    // The recording is silently off: a game is never stopped for it.
    failed = true;
    file.reset();
  }
}
