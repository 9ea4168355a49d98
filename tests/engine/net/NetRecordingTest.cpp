/*
 * Checks the bytes that NetRecording puts on disk and the moment they get there. The header is
 * held back until the first record, so the recording of an earlier run survives until there is
 * something to replace it with. From then on each record is in the file as soon as record()
 * returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/net/NetRecording.h"
#include "engine/net/Packet.h"
#include "platform/Fs.h"
#include "support/TestEngine.h"

namespace {

std::string le(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

std::unique_ptr<Packet> message(const std::string& bytes, double time) {
  // The timestamp is what the recorder stores as the record's time, so it is set by hand here.
  auto p = Packet::forReading(bytes.data(), static_cast<int>(bytes.size()));
  p->timestamp = time;
  return p;
}

std::string record(double time, const std::string& bytes) {
  uint64_t bits;
  std::memcpy(&bits, &time, 8);
  return le(bits, 8) + le(bytes.size(), 4) + bytes;
}

}  // namespace

TEST(NetRecording, HeaderAndRecordsInTheirExactLayout) {
  TestEngine engine;
  const std::string path = engine.folder() + "/crash.VQ4Yorn.net";
  {
    NetRecording r(path);
    r.writeHeader(0xA1B2C3D4u, "VQ4Yorn", "3.20");
    EXPECT_FALSE(plat::fs::exists(path)) << "the header reaches the disk with the first record";
    r.record(*message("", 1.5));
    std::string header =
        std::string("VQ4Yorn") + std::string(25, '\0') + "3.20" + std::string(12, '\0') + le(0xA1B2C3D4u, 4);
    ASSERT_EQ(header.size(), 52u);
    EXPECT_EQ(readWhole(path), header + record(1.5, ""));
    EXPECT_FALSE(plat::fs::exists(path + ".tmp"));
    r.record(*message("\x01\x02\x03", 2.25));
    EXPECT_EQ(readWhole(path), header + record(1.5, "") + record(2.25, "\x01\x02\x03"))
        << "every record is in the file as soon as it is written";
  }
}

TEST(NetRecording, ANewRecordingReplacesTheOldOneOnlyWhenItsFirstRecordIsThere) {
  TestEngine engine;
  const std::string path = engine.folder() + "/crash.VQ4Yorn.net";
  plat::fs::writeFileAtomic(path, "the crash of last time", 22);
  NetRecording r(path);
  r.writeHeader(1, "VQ4Yorn", "3.20");
  EXPECT_EQ(readWhole(path), "the crash of last time");
  r.record(*message("x", 0.0));
  // The 52-byte header and one record: 8 bytes of time, 4 of length and the single byte "x".
  EXPECT_EQ(readWhole(path).size(), 52u + 13u);
}

TEST(NetRecording, AFileThatCannotBeMadeTurnsTheRecordingOffSilently) {
  TestEngine engine;
  NetRecording r(engine.folder() + "/no such folder/crash.VQ4Yorn.net");
  r.writeHeader(1, "VQ4Yorn", "3.20");
  r.record(*message("x", 0.0));
  // A second record after the failed one shows that callers may go on recording without asking
  // isOn first.
  r.record(*message("y", 0.1));
  EXPECT_FALSE(r.isOn());
}
