// Replays a recording: checks its header, then hands out one recorded message when it is due,
// at the spacing at which it arrived. A damaged or cut record ends the playback there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/KivBase.h"

class Packet;

namespace plat::fs {
class File;
}

class NetPlayback : public KivBase {
 public:
  explicit NetPlayback(const std::string& path);
  ~NetPlayback() override;

  // A file of another game or version, or without records, stays ended.
  void playbackHeader(uint32_t& nodeId, const std::string& gameName, const std::string& gameVersion);
  // The next message when it is due, else null. With `skipWait` (the fast key held) the records
  // come one per call, whatever their times.
  std::unique_ptr<Packet> getNextPacket(bool skipWait);

  bool ended = true;

 private:
  // The next record's time; false at the end of the file or for a time that is not finite.
  bool readTime(double* time);

  std::unique_ptr<plat::fs::File> file;
  double nextRecordTime = 0.0;
  double clockOffset = 0.0;
  double recordTime = 0.0;
};
