// The recording of what a client receives, "crash.VQ4Yorn.net": a 52-byte header (game name,
// version, the client's node id), then every message with its arrival time. A crash report sends
// it, so every record reaches the file as soon as it is written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KivBase.h"

class Packet;

namespace plat::fs {
class File;
}

class NetRecording : public KivBase {
 public:
  static constexpr int HEADER_SIZE = 52;

  explicit NetRecording(const std::string& path);
  ~NetRecording() override;

  // The header goes to the disk with the first record: both are written to a temporary file that
  // replaces the old recording at once; later records are appended to it.
  void writeHeader(uint32_t nodeId, const std::string& gameName, const std::string& gameVersion);
  void record(const Packet& message);
  // False once the file could not be made or written: the recording is off from then on.
  bool isOn() const { return !failed; }

 private:
  std::string path;
  std::vector<uint8_t> header;
  std::unique_ptr<plat::fs::File> file;
  bool failed = false;
};
