// The cost of writing and reading one typical step message: per object a 2-bit command, its id and
// class as uints, a position as three half floats, two ints and a flag, then a remote call with a
// chat line. About 300 bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/net/Packet.h"

namespace {

constexpr int kObjects = 24;

struct StepMessage {
  struct Copy {
    uint8_t command = 2;
    uint32_t id = 0, classId = 0;
    float x = 0, y = 0, z = 0;
    int32_t health = 0, state = 0;
    bool visible = true;
  } copies[kObjects];
  uint8_t rpcCommand = 3;
  uint32_t rpcClass = 412;
  std::string chat = "gg, one more wave";

  StepMessage() {
    for (int i = 0; i < kObjects; ++i) {
      Copy& c = copies[i];
      c.id = 100 + i * 37;
      c.classId = 40 + i % 9;
      c.x = -380.0f + i * 31.5f;
      c.y = 250.0f - i * 17.25f;
      c.z = 0.5f * i;
      c.health = 300 - i * 11;
      c.state = i % 5 - 2;
      c.visible = i % 3 != 0;
    }
  }

  void serialize(Packet& p) {
    for (Copy& c : copies) {
      p.doBits(c.command, 2);
      p.doUInt(c.id);
      p.doUInt(c.classId);
      p.doFloat(c.x);
      p.doFloat(c.y);
      p.doFloat(c.z);
      p.doInt(c.health);
      p.doInt(c.state);
      p.doBool(c.visible);
    }
    p.doBits(rpcCommand, 2);
    p.doUInt(rpcClass);
    p.doCString(chat, 64);
  }
};

void BM_WriteStepMessage(benchmark::State& state) {
  StepMessage message;
  Packet packet(65536);
  for (auto _ : state) {
    packet.reset();
    message.serialize(packet);
    benchmark::DoNotOptimize(packet.getBuffer());
  }
  state.SetBytesProcessed(state.iterations() * packet.getLength());
  state.counters["bytes"] = packet.getLength();
}
BENCHMARK(BM_WriteStepMessage);

void BM_ReadStepMessage(benchmark::State& state) {
  StepMessage message;
  Packet written(65536);
  message.serialize(written);
  auto packet = Packet::forReading(written.getBuffer(), written.getLength());
  StepMessage in;
  for (auto _ : state) {
    packet->reset();
    in.serialize(*packet);
    benchmark::DoNotOptimize(in.copies[kObjects - 1].health);
  }
  if (packet->hasFailed()) state.SkipWithError("the message did not read back");
  state.SetBytesProcessed(state.iterations() * written.getLength());
}
BENCHMARK(BM_ReadStepMessage);

}  // namespace
