// The audio area: our own small mixer, shaped like the sound library the engine was written
// against. Samples are Ogg files decoded whole when loaded; streams decode Ogg from the caller's
// memory on a thread of their own, so that slow frames never starve the music. The mixer runs at
// the frequency asked for on the SDL audio device (SDL converts to what the card takes), or on the
// null device that tests advance by hand (PLAT_AUDIO=null).
//
// Attribute scales: frequencies in Hz (100 to 100000, 0 the channel's own rate), volumes 0..100,
// pans -100..100; -1 leaves a frequency or volume as it is and -101 a pan. A slide to volume -2
// fades out and then stops the channel. Volume is linear; a pan attenuates the other side
// linearly; frequency is applied by linear resampling.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace plat::audio {

using Handle = uint32_t;  // 0 is no handle; every call on it fails

enum : uint32_t {
  kSampleLoop = 4,           // also a stream flag
  kSampleOverPos = 0x20000,  // every playback busy: take over the one that has played longest
  kSampleVam = 0x40000,      // voice management of sound cards: accepted, no effect
  kDevice3D = 4,             // accepted, no effect
};

// Every code the mixer reports. Failures of the system's audio driver come out as kDriver or
// kDevice, so callers never meet a code outside this list.
enum class Err : int32_t {
  kOk,
  kMem,
  kFileOpen,
  kDriver,
  kBufLost,
  kHandle,
  kFormat,
  kPosition,
  kInit,
  kStart,
  kAlready,
  kNoPause,
  kNoChan,
  kIllType,
  kIllParam,
  kNo3D,
  kNoEax,
  kDevice,
  kNoPlay,
  kFreq,
  kNotFile,
  kNoHw,
  kEmpty,
  kNoNet,
  kCreate,
  kNoFx,
  kPlaying,
  kNotAvail,
  kDecode,
  kDx,
  kTimeout,
  kFileForm,
  kSpeaker,
  kUnknown = -1,
};

uint32_t version();
// Device 0 is the silent device, "No sound"; 1..n are the system's outputs. False past the end.
bool deviceDescription(int device, std::string* description);
// Device -1 is the system's default output; device 0 always opens and plays nothing.
bool init(int device, int frequency, uint32_t flags, Window* window);
void free();         // closes the device and frees every sample and stream
Err errorGetCode();  // the code of the last call that failed
void update();       // nothing to do: the mix runs on the device's own thread
bool pause();        // the mix stands still until start()
bool start();
bool stop();  // every channel stops
bool setGlobalVolumes(int music, int sample, int stream);
float cpuPercent();  // share of real time spent mixing

struct Info {
  uint32_t flags, hwsize, hwfree, freesam, free3d, minrate, maxrate;
  bool eax;
  uint32_t minbuf, dsver, latency, initflags, speakers;
  std::string driver;
};
// The capability bits of `Info::flags`.
enum : uint32_t {
  kCapsContinuousRate = 0x10,
  kCapsEmulDriver = 0x20,
  kCapsCertified = 0x40,
  kCapsSecondaryMono = 0x100,
  kCapsSecondaryStereo = 0x200,
  kCapsSecondary8Bit = 0x400,
  kCapsSecondary16Bit = 0x800,
};
bool getInfo(Info* info);

struct SampleInfo {
  uint32_t freq;  // the file's own rate
  uint32_t flags;
  int channels;     // 1 or 2
  uint32_t length;  // frames
  int maxPlaybacks;
};
Handle sampleLoad(const void* data, uint32_t length, int maxPlaybacks, uint32_t flags);
bool sampleGetInfo(Handle sample, SampleInfo* info);
bool sampleFree(Handle sample);
// A playback slot of the sample: a free one (never started, stopped or ended), else with
// kSampleOverPos the one that has played longest, stopped and started afresh; else kNoChan.
Handle sampleGetChannel(Handle sample);

// The data stays the caller's and must outlive the stream.
Handle streamCreate(const void* data, uint32_t length, uint32_t flags);
bool streamFree(Handle stream);

// Setting a value ends a slide of it.
bool channelSetAttributes(Handle channel, int freq, int volume, int pan);
bool channelGetAttributes(Handle channel, int* freq, int* volume, int* pan);
// Slides run on the mixer's clock and stand still while it is paused; a new slide of an
// attribute replaces the old one.
bool channelSlideAttributes(Handle channel, int freq, int volume, int pan, uint32_t milliseconds);
bool channelIsSliding(Handle channel);  // a volume slide is under way
bool channelPlay(Handle channel, bool restart);
bool channelStop(Handle channel);
enum class Active { kStopped, kPlaying };
Active channelIsActive(Handle channel);

namespace test {
// The null device's outputs (devices 1..n) and the devices (-1 and up) whose opening fails.
// Default: one output, "Null output", and nothing fails.
void setDevices(const std::vector<std::string>& outputs, const std::set<int>& failing);
// Mixes the next frames on the null device: interleaved left and right samples. Streams are
// waited for, so the result never depends on how fast their thread runs.
std::vector<float> advance(uint32_t frames);
}  // namespace test

}  // namespace plat::audio
