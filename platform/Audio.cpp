/*
 * Decodes Ogg Vorbis data and mixes it into stereo float sound. Samples are decoded whole when
 * loaded; a stream is decoded piece by piece into a ring, by the stream thread for the real device
 * or inside the mix for the null one. SDL's callback or test::advance drives mixLocked, which
 * reads the channels that the public calls change. The mixer's lock guards that state and, where
 * several are held, is taken before the stream thread's, the decoder's and the ring's; the stream
 * thread itself never takes it. init has to succeed before anything can be loaded, and free ends
 * all handles.
 */
#include "platform/Audio.h"

#include <SDL.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Backend.h"

namespace plat::audio {

namespace {

constexpr uint32_t kVersion = 0x01000200;
constexpr int kMinFreq = 100, kMaxFreq = 100000;
constexpr uint32_t kDeviceBufferFrames = 1024;
constexpr uint32_t kDecodeChunk = 1024;  // frames per turn of the stream thread

// ---- Ogg Vorbis over memory ----

struct MemoryReader {
  // Borrowed memory: a stream goes on reading the caller's bytes as it plays, so they must stay
  // valid until the stream is freed. A sample needs them only during sampleLoad.
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
};

size_t readMem(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  size_t want = size * count, left = r->size - r->at;
  size_t n = std::min(want, left);
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
  return size == 0 ? 0 : n / size;
}

int seekMem(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at)
                                          : static_cast<ogg_int64_t>(r->size);
  ogg_int64_t to = base + offset;
  // The end itself is a valid place: in 1000 bytes, SEEK_END with offset 0 gives 1000, which the
  // decoder needs to find the length. A refused seek leaves the position as it was.
  if (to < 0 || to > static_cast<ogg_int64_t>(r->size)) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}

long tellMem(void* source) {
  return static_cast<long>(static_cast<MemoryReader*>(source)->at);
}

const ov_callbacks kMemoryCallbacks = {readMem, seekMem, nullptr, tellMem};

// Opens the decoder; the reader must stay where it is while the decoder lives.
Err openVorbis(MemoryReader* reader, OggVorbis_File* vf, int* channels, uint32_t* freq) {
  int r = ov_open_callbacks(reader, vf, nullptr, 0, kMemoryCallbacks);
  if (r != 0) return r == OV_ENOTVORBIS ? Err::kFileForm : Err::kFormat;
  vorbis_info* info = ov_info(vf, -1);
  // Only mono and stereo at 100 to 100000 Hz pass. The decoder is cleared on refusal, so callers
  // have to clear it only after kOk.
  if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < kMinFreq ||
      info->rate > kMaxFreq) {
    ov_clear(vf);
    return Err::kFormat;
  }
  *channels = info->channels;
  *freq = static_cast<uint32_t>(info->rate);
  return Err::kOk;
}

// Up to `frames` interleaved frames; 0 at the end, negative on a damaged stream.
long decode(OggVorbis_File* vf, int channels, float* out, uint32_t frames) {
  float** pcm = nullptr;
  int section = 0;
  // May deliver fewer frames than asked, so callers go by the count returned. The decoder keeps
  // one array per channel, interleaved below: frame 3 of a stereo sound goes to out[6] and out[7].
  long n = ov_read_float(vf, &pcm, static_cast<int>(frames), &section);
  if (n == OV_HOLE) return decode(vf, channels, out, frames);  // a gap in the data: read on
  if (n <= 0) return n;
  for (long i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c) out[i * channels + c] = pcm[c][i];
  return n;
}

// ---- the mixer's objects ----

struct Slide {
  bool active = false;
  double from = 0, to = 0;
  uint64_t length = 0, done = 0;
};

struct SampleData {
  std::vector<float> pcm;  // interleaved
  uint32_t frames = 0;
  int channels = 1;
  uint32_t freq = 44100;
  uint32_t flags = 0;
  int maxPlaybacks = 1;
  std::vector<Handle> slots;  // the channel in each playback slot, 0 for none
};

// A stream decodes on the stream thread into its ring; the mix takes frames out of it.
struct StreamData {
  uint32_t flags = 0;
  int channels = 2;
  uint32_t freq = 44100;
  MemoryReader reader;
  OggVorbis_File vf{};
  std::mutex decodeMutex;  // the decoder, held while decoding and while seeking
  // Never held while waiting for decodeMutex; where both are needed, the decoder's comes first.
  std::mutex ringMutex;
  std::vector<float> ring;
  // The next free place is (readAt + count) % capacity, so count tells a full ring from an empty
  // one.
  size_t capacity = 0, readAt = 0, count = 0;  // frames
  bool ended = false;                          // the decoder is at the end and does not loop
  std::atomic<bool> wanted{false};             // playing: keep the ring full
  // Guarded by decodeMutex. The stream thread can still hold a reference to a stream after it was
  // freed, and this keeps it off the cleared decoder.
  bool freed = false;
};

struct Channel {
  std::shared_ptr<SampleData> sample;
  std::shared_ptr<StreamData> stream;
  bool playing = false;
  double freq = 44100, volume = 100, pan = 0;
  Slide freqSlide, volumeSlide, panSlide;
  bool stopAfterFade = false;
  uint64_t playedFrames = 0;
  // samples
  double pos = 0;
  // streams: the two frames being interpolated
  float cur[2] = {}, next[2] = {};
  // How far the output stands between cur and next, from 0 towards 1.
  double frac = 0;
  // primed: cur holds a frame. nextValid: next holds one too. last: the stream has ended, so
  // nothing follows cur.
  bool primed = false, nextValid = false, last = false;
};

// One chunk into the ring when there is room; true when it decoded something.
bool fillRing(StreamData& s, std::vector<float>& chunk) {
  if (!s.wanted.load()) return false;
  std::lock_guard<std::mutex> decoding(s.decodeMutex);
  if (s.freed) return false;
  size_t room;
  {
    std::lock_guard<std::mutex> ring(s.ringMutex);
    if (s.ended) return false;
    room = s.capacity - s.count;
  }
  // Decodes only when a whole chunk fits. The room cannot shrink after the ring's lock is
  // released, since writers need decodeMutex, held here, and the mix only takes frames out.
  if (room < kDecodeChunk) return false;
  chunk.resize(static_cast<size_t>(kDecodeChunk) * s.channels);
  long n = decode(&s.vf, s.channels, chunk.data(), kDecodeChunk);
  bool atEnd = n <= 0;
  // Only a regular end, 0, starts the loop over; a negative result from a damaged stream ends it
  // even with the loop flag. The first chunk after the rewind follows in the same call.
  if (atEnd && (s.flags & kSampleLoop) && n == 0 && ov_pcm_seek(&s.vf, 0) == 0) {
    n = decode(&s.vf, s.channels, chunk.data(), kDecodeChunk);  // the loop goes on without a gap
    atEnd = n <= 0;
  }
  {
    std::lock_guard<std::mutex> ring(s.ringMutex);
    for (long i = 0; i < n; ++i) {
      size_t at = (s.readAt + s.count) % s.capacity;
      std::memcpy(&s.ring[at * s.channels], &chunk[static_cast<size_t>(i) * s.channels],
                  sizeof(float) * s.channels);
      ++s.count;
    }
    if (atEnd) s.ended = true;
  }
  return true;
}

// Keeps the rings filled in the background. The thread starts with the first stream added, and
// again with the first one after stop; each turn offers each stream one chunk, and the thread
// sleeps only when none decoded anything.
class StreamThread {
 public:
  ~StreamThread() { stop(); }
  void add(const std::shared_ptr<StreamData>& s) {
    std::lock_guard<std::mutex> lock(m_);
    streams_.push_back(s);
    if (!thread_.joinable()) {
      quit_ = false;
      thread_ = std::thread([this] { run(); });
    }
  }
  void remove(const StreamData* s) {
    std::lock_guard<std::mutex> lock(m_);
    std::erase_if(streams_, [s](const auto& p) { return p.get() == s; });
  }
  void wake() { wake_.notify_one(); }
  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
      streams_.clear();
    }
    wake_.notify_one();
    // Joined without the lock, which run needs to see quit_ and leave.
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    std::vector<float> chunk;
    std::unique_lock<std::mutex> lock(m_);
    while (!quit_) {
      // Works on a copy so that add and remove need not wait for decoding; the shared pointers
      // keep a stream alive even when it is removed meanwhile.
      std::vector<std::shared_ptr<StreamData>> work = streams_;
      lock.unlock();
      bool busy = false;
      // fillRing stands first so that it runs for each stream; with busy on the left it would be
      // skipped once one had decoded.
      for (auto& s : work) busy = fillRing(*s, chunk) || busy;
      work.clear();
      lock.lock();
      if (!busy && !quit_) wake_.wait_for(lock, std::chrono::milliseconds(10));
    }
  }

  std::mutex m_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<StreamData>> streams_;
  std::thread thread_;
  bool quit_ = false;
};

// kNone stands before init and after free. kSilent mixes nothing, kNull mixes only when
// test::advance asks, and kSdl mixes in the device's callback.
enum class Output { kNone, kSilent, kNull, kSdl };

struct Mixer {
  std::mutex m;
  Output output = Output::kNone;
  int frequency = 44100;
  uint32_t initFlags = 0;
  SDL_AudioDeviceID sdlDevice = 0;
  bool sdlAudioUp = false;
  bool paused = false;
  int globalMusic = 100, globalSample = 100, globalStream = 100;
  std::map<Handle, std::shared_ptr<SampleData>> samples;
  std::map<Handle, std::shared_ptr<StreamData>> streams;
  std::map<Handle, Channel> channels;  // sample channels, and every stream under its own handle
  // Samples, streams and channels draw from this one counter, so their handles do not collide, and
  // 0 stays free for failure and empty slots. free does not reset it, so old handles stay unknown
  // after a new init.
  Handle nextHandle = 1;
  Err lastError = Err::kOk;
  std::atomic<float> cpu{0.0f};
  std::vector<std::string> nullOutputs = {"Null output"};
  std::set<int> nullFailing;
};

Mixer mixer;
StreamThread streamThread;

bool fail(Err e) {
  mixer.lastError = e;
  return false;
}

bool ok() {
  mixer.lastError = Err::kOk;
  return true;
}

Channel* findChannel(Handle h) {
  auto it = mixer.channels.find(h);
  return it == mixer.channels.end() ? nullptr : &it->second;
}

bool ensureSdlAudio() {
  if (!mixer.sdlAudioUp) mixer.sdlAudioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return mixer.sdlAudioUp;
}

// ---- mixing ----

uint64_t slideFrames(uint32_t ms) {
  return static_cast<uint64_t>(ms) * static_cast<uint64_t>(mixer.frequency) / 1000;
}

// One step of a slide; true when it has just ended.
bool step(Slide& s, double& value) {
  if (!s.active) return false;
  ++s.done;
  // Lands exactly on the target instead of a rounded value. From 100 to 0 in four frames the steps
  // give 75, 50, 25 and 0.
  if (s.done >= s.length) {
    value = s.to;
    s.active = false;
    return true;
  }
  value = s.from + (s.to - s.from) * static_cast<double>(s.done) / static_cast<double>(s.length);
  return false;
}

// Also lets the stream thread rest, but leaves position and ring alone, so playing again without
// restart continues from here.
void finish(Channel& ch) {
  ch.playing = false;
  if (ch.stream) ch.stream->wanted = false;
}

enum class Pop { kGot, kEnd, kEmpty };

// The next frame of a stream's ring. The null device decodes on the mix's own thread, so that
// neither its result nor the work done for it depends on another thread's pace; the real device
// plays on without the stream thread when that falls behind.
Pop popFrame(StreamData& s, float* frame, bool decodeHere) {
  std::unique_lock<std::mutex> lock(s.ringMutex);
  if (s.count == 0 && !s.ended && decodeHere) {
    // fillRing takes this same lock for itself, and a std::mutex cannot be locked twice by one
    // thread.
    lock.unlock();
    static std::vector<float> chunk;  // the mix runs under the mixer's lock: one at a time
    fillRing(s, chunk);
    lock.lock();
  }
  if (s.count == 0) return s.ended ? Pop::kEnd : Pop::kEmpty;
  for (int c = 0; c < s.channels; ++c) frame[c] = s.ring[s.readAt * s.channels + c];
  if (s.channels == 1) frame[1] = frame[0];
  s.readAt = (s.readAt + 1) % s.capacity;
  --s.count;
  return Pop::kGot;
}

// The channel's next source frame (left, right) into `out`; false when it has none this turn.
bool sourceFrame(Channel& ch, double stepSize, bool decodeHere, float* out) {
  if (ch.sample) {
    const SampleData& d = *ch.sample;
    auto idx = static_cast<uint32_t>(ch.pos);
    // A finished sample keeps its position at or past the end, so playing it again without restart
    // ends here at once.
    if (idx >= d.frames) {
      finish(ch);
      return false;
    }
    double f = ch.pos - idx;
    // The neighbour to blend with: after the last frame a loop takes the first, otherwise the last
    // is repeated. At position 3.5 in a loop of 4 frames, frames 3 and 0 are mixed half and half.
    uint32_t nextIdx = idx + 1 < d.frames ? idx + 1 : ((d.flags & kSampleLoop) ? 0 : idx);
    for (int c = 0; c < 2; ++c) {
      int sc = d.channels == 2 ? c : 0;
      float a = d.pcm[static_cast<size_t>(idx) * d.channels + sc];
      float b = d.pcm[static_cast<size_t>(nextIdx) * d.channels + sc];
      out[c] = static_cast<float>(a + (b - a) * f);
    }
    ch.pos += stepSize;
    if (ch.pos >= d.frames) {
      // fmod instead of a plain restart keeps the fraction, and copes with a step longer than the
      // whole sample.
      if (d.flags & kSampleLoop)
        ch.pos = std::fmod(ch.pos, static_cast<double>(d.frames));
      else
        ch.playing = false;  // this frame was its last
    }
    return true;
  }
  StreamData& s = *ch.stream;
  if (!ch.primed) {
    Pop r = popFrame(s, ch.cur, decodeHere);
    if (r == Pop::kEnd) finish(ch);
    if (r != Pop::kGot) return false;
    ch.primed = true;
    ch.nextValid = ch.last = false;
    ch.frac = 0;
  }
  if (!ch.nextValid && !ch.last) {
    Pop r = popFrame(s, ch.next, decodeHere);
    // Nothing decoded yet: the channel is silent this turn, and cur stays in place to go on from
    // later.
    if (r == Pop::kEmpty) return false;
    ch.last = r == Pop::kEnd;
    ch.nextValid = r == Pop::kGot;
  }
  for (int c = 0; c < 2; ++c)
    out[c] = ch.last ? ch.cur[c] : static_cast<float>(ch.cur[c] + (ch.next[c] - ch.cur[c]) * ch.frac);
  ch.frac += stepSize;
  // Each whole step moves on one source frame: 0.75 plus a step of 0.5 gives 1.25, so next becomes
  // cur and 0.25 remains. A stream pitched up can use several frames here.
  while (ch.frac >= 1.0) {
    ch.frac -= 1.0;
    if (ch.last) {
      finish(ch);
      break;
    }
    std::memcpy(ch.cur, ch.next, sizeof ch.cur);
    Pop r = popFrame(s, ch.next, decodeHere);
    ch.last = r == Pop::kEnd;
    ch.nextValid = r == Pop::kGot;
    if (r == Pop::kEmpty) break;
  }
  return true;
}

// Adds `frames` frames of every playing channel to `out` (interleaved stereo, cleared first).
void mixLocked(float* out, uint32_t frames, bool decodeHere) {
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  if (mixer.paused) return;
  bool consumedStream = false;
  for (auto& [handle, ch] : mixer.channels) {
    if (!ch.playing) continue;
    int global = ch.stream ? mixer.globalStream : mixer.globalSample;
    for (uint32_t i = 0; i < frames && ch.playing; ++i) {
      // Recomputed for each frame because slides may change the values. Volume 50 with a global 80
      // gives 0.4; pan 50 then halves the left side to 0.2 and leaves the right at 0.4.
      double v = ch.volume / 100.0 * global / 100.0;
      double left = v * (ch.pan > 0 ? 1.0 - ch.pan / 100.0 : 1.0);
      double right = v * (ch.pan < 0 ? 1.0 + ch.pan / 100.0 : 1.0);
      float frame[2];
      if (sourceFrame(ch, ch.freq / mixer.frequency, decodeHere, frame)) {
        out[i * 2] += static_cast<float>(frame[0] * left);
        out[i * 2 + 1] += static_cast<float>(frame[1] * right);
      }
      // Counted even when a stream had no frame ready, so slides and fades keep to the output's
      // time.
      ++ch.playedFrames;
      step(ch.freqSlide, ch.freq);
      step(ch.panSlide, ch.pan);
      if (step(ch.volumeSlide, ch.volume) && ch.stopAfterFade) finish(ch);
    }
    consumedStream = consumedStream || ch.stream != nullptr;
  }
  if (consumedStream) streamThread.wake();
}

void sdlCallback(void*, Uint8* stream, int bytes) {
  auto start = std::chrono::steady_clock::now();
  auto frames = static_cast<uint32_t>(bytes / static_cast<int>(sizeof(float) * 2));
  {
    std::lock_guard<std::mutex> lock(mixer.m);
    auto* out = reinterpret_cast<float*>(stream);
    mixLocked(out, frames, false);
    // Channels are summed without a limit above, so loud ones together can pass 1.
    for (uint32_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }
  double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double span = static_cast<double>(frames) / mixer.frequency;
  float now = static_cast<float>(spent / span * 100.0);
  // Share of the buffer's playing time spent here, waiting for the lock included, and smoothed. At
  // 44100 Hz 1024 frames last about 23.2 ms; if 2.32 ms are spent on each buffer, the figure goes
  // from 0 to 1, 1.9 and on towards 10.
  mixer.cpu = mixer.cpu.load() * 0.9f + now * 0.1f;
}

// The caller holds the mixer's lock, so no mix runs. Taking decodeMutex waits for a chunk being
// decoded, and only then is the decoder cleared.
void freeStreamLocked(const std::shared_ptr<StreamData>& s) {
  streamThread.remove(s.get());
  s->wanted = false;
  {
    std::lock_guard<std::mutex> decoding(s->decodeMutex);
    if (!s->freed) ov_clear(&s->vf);
    s->freed = true;
  }
}

// Rewinds a stream and empties its ring; its channel must not be playing meanwhile.
void rewind(StreamData& s) {
  // Held over both the seek and the emptying, so that no chunk from the old place can enter the
  // ring in between.
  std::lock_guard<std::mutex> decoding(s.decodeMutex);
  if (s.freed) return;
  ov_pcm_seek(&s.vf, 0);
  std::lock_guard<std::mutex> ring(s.ringMutex);
  s.readAt = s.count = 0;
  s.ended = false;
}

}  // namespace

uint32_t version() {
  return kVersion;
}

bool deviceDescription(int device, std::string* description) {
  std::lock_guard<std::mutex> lock(mixer.m);
  if (device == 0) {
    *description = "No sound";
    return true;
  }
  if (device < 0) return false;
  if (audioBackend() == AudioBackend::Null) {
    if (device > static_cast<int>(mixer.nullOutputs.size())) return false;
    *description = mixer.nullOutputs[device - 1];
    return true;
  }
  if (!ensureSdlAudio() || device > SDL_GetNumAudioDevices(0)) return false;
  const char* name = SDL_GetAudioDeviceName(device - 1, 0);
  if (name == nullptr) return false;
  *description = name;
  return true;
}

bool init(int device, int frequency, uint32_t flags, Window*) {
  std::lock_guard<std::mutex> lock(mixer.m);
  if (mixer.output != Output::kNone) return fail(Err::kAlready);
  if (frequency < kMinFreq || frequency > kMaxFreq || device < -1) return fail(Err::kIllParam);
  mixer.frequency = frequency;
  mixer.initFlags = flags;
  mixer.paused = false;
  mixer.globalMusic = mixer.globalSample = mixer.globalStream = 100;
  if (device == 0) {
    mixer.output = Output::kSilent;
    return ok();
  }
  if (audioBackend() == AudioBackend::Null) {
    if (device > static_cast<int>(mixer.nullOutputs.size()) || mixer.nullFailing.count(device))
      return fail(Err::kDevice);
    mixer.output = Output::kNull;
    return ok();
  }
  if (!ensureSdlAudio()) return fail(Err::kDriver);
  // Stays null for device -1, which makes SDL open its default output.
  const char* name = nullptr;
  if (device > 0) {
    name = SDL_GetAudioDeviceName(device - 1, 0);
    if (name == nullptr) return fail(Err::kDevice);
  }
  SDL_AudioSpec want{}, have{};
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceBufferFrames;
  want.callback = sdlCallback;
  // No changes allowed: SDL converts our mix to what the device takes.
  mixer.sdlDevice = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
  if (mixer.sdlDevice == 0) return fail(Err::kDevice);
  mixer.output = Output::kSdl;
  SDL_PauseAudioDevice(mixer.sdlDevice, 0);
  return ok();
}

void free() {
  // The device is closed outside the mixer's lock: closing waits for a running callback, and that
  // callback needs the lock.
  SDL_AudioDeviceID device;
  {
    std::lock_guard<std::mutex> lock(mixer.m);
    device = mixer.sdlDevice;
    mixer.sdlDevice = 0;
  }
  if (device != 0) SDL_CloseAudioDevice(device);  // waits for a callback that runs
  std::lock_guard<std::mutex> lock(mixer.m);
  for (auto& [h, s] : mixer.streams) freeStreamLocked(s);
  // Joining under the mixer's lock cannot hang, as the stream thread never takes it.
  streamThread.stop();
  mixer.streams.clear();
  mixer.samples.clear();
  mixer.channels.clear();
  mixer.output = Output::kNone;
  if (mixer.sdlAudioUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixer.sdlAudioUp = false;
  mixer.cpu = 0.0f;
}

Err errorGetCode() {
  std::lock_guard<std::mutex> lock(mixer.m);
  return mixer.lastError;
}

void update() {}

bool pause() {
  std::lock_guard<std::mutex> lock(mixer.m);
  if (mixer.output == Output::kNone) return fail(Err::kInit);
  mixer.paused = true;
  return ok();
}

bool start() {
  std::lock_guard<std::mutex> lock(mixer.m);
  if (mixer.output == Output::kNone) return fail(Err::kInit);
  mixer.paused = false;
  return ok();
}

// Ends every channel and also pauses the mix, so start has to be called before a channel played
// later is heard.
bool stop() {
  std::lock_guard<std::mutex> lock(mixer.m);
  if (mixer.output == Output::kNone) return fail(Err::kInit);
  for (auto& [h, ch] : mixer.channels) finish(ch);
  mixer.paused = true;
  return ok();
}

bool setGlobalVolumes(int music, int sample, int stream) {
  std::lock_guard<std::mutex> lock(mixer.m);
  if (mixer.output == Output::kNone) return fail(Err::kInit);
  auto set = [](int& field, int v) {
    if (v >= 0) field = std::min(v, 100);
  };
  set(mixer.globalMusic, music);
  set(mixer.globalSample, sample);
  set(mixer.globalStream, stream);
  return ok();
}

float cpuPercent() {
  return mixer.cpu.load();
}

bool getInfo(Info* info) {
  std::lock_guard<std::mutex> lock(mixer.m);
  if (mixer.output == Output::kNone) return fail(Err::kInit);
  bool silent = mixer.output == Output::kSilent;
  uint32_t bufferMs = kDeviceBufferFrames * 1000 / static_cast<uint32_t>(mixer.frequency);
  info->flags =
      silent ? 0 : kCapsContinuousRate | kCapsSecondaryMono | kCapsSecondaryStereo | kCapsSecondary16Bit;
  info->hwsize = info->hwfree = info->freesam = info->free3d = 0;
  info->minrate = kMinFreq;
  info->maxrate = kMaxFreq;
  info->eax = false;
  info->minbuf = silent ? 0 : bufferMs;
  info->dsver = 0;
  info->latency = silent ? 0 : bufferMs;
  info->initflags = mixer.initFlags;
  info->speakers = silent ? 0 : 2;
  if (mixer.output == Output::kSdl) {
    const char* d = SDL_GetCurrentAudioDriver();
    info->driver = std::string("SDL ") + (d != nullptr ? d : "audio");
  } else {
    info->driver = silent ? "No sound" : "Null output";
  }
  return ok();
}

Handle sampleLoad(const void* data, uint32_t length, int maxPlaybacks, uint32_t flags) {
  if (data == nullptr || maxPlaybacks < 1) {
    std::lock_guard<std::mutex> lock(mixer.m);
    fail(Err::kIllParam);
    return 0;
  }
  // Decoding takes a while: the mix goes on meanwhile.
  auto sample = std::make_shared<SampleData>();
  MemoryReader reader{static_cast<const uint8_t*>(data), length, 0};
  OggVorbis_File vf;
  Err e = openVorbis(&reader, &vf, &sample->channels, &sample->freq);
  if (e == Err::kOk) {
    std::vector<float> chunk(static_cast<size_t>(4096) * sample->channels);
    long n;
    while ((n = decode(&vf, sample->channels, chunk.data(), 4096)) > 0)
      sample->pcm.insert(sample->pcm.end(), chunk.begin(), chunk.begin() + n * sample->channels);
    ov_clear(&vf);
    if (n < 0) e = Err::kFormat;
  }
  std::lock_guard<std::mutex> lock(mixer.m);
  // Checked after decoding, under the lock, because the output may have been freed while the lock
  // was not held.
  if (mixer.output == Output::kNone) e = Err::kInit;
  if (e == Err::kOk && sample->pcm.empty()) e = Err::kEmpty;
  if (e != Err::kOk) {
    fail(e);
    return 0;
  }
  sample->frames = static_cast<uint32_t>(sample->pcm.size() / sample->channels);
  sample->flags = flags;
  sample->maxPlaybacks = maxPlaybacks;
  sample->slots.assign(static_cast<size_t>(maxPlaybacks), 0);
  Handle h = mixer.nextHandle++;
  mixer.samples[h] = sample;
  ok();
  return h;
}

bool sampleGetInfo(Handle sample, SampleInfo* info) {
  std::lock_guard<std::mutex> lock(mixer.m);
  auto it = mixer.samples.find(sample);
  if (it == mixer.samples.end()) return fail(Err::kHandle);
  const SampleData& d = *it->second;
  *info = {d.freq, d.flags, d.channels, d.frames, d.maxPlaybacks};
  return ok();
}

bool sampleFree(Handle sample) {
  std::lock_guard<std::mutex> lock(mixer.m);
  auto it = mixer.samples.find(sample);
  if (it == mixer.samples.end()) return fail(Err::kHandle);
  // Channels still playing are cut off at once. Empty slots hold 0, which is no channel's handle,
  // so erasing them does nothing.
  for (Handle ch : it->second->slots) mixer.channels.erase(ch);
  mixer.samples.erase(it);
  return ok();
}

// Takes the first slot whose channel is gone or not playing, and may push out a playing one if the
// sample's flags allow it. The new channel does not play yet, so a second call before channelPlay
// takes the same slot and the first handle is lost.
Handle sampleGetChannel(Handle sample) {
  std::lock_guard<std::mutex> lock(mixer.m);
  auto it = mixer.samples.find(sample);
  if (it == mixer.samples.end()) {
    fail(Err::kHandle);
    return 0;
  }
  SampleData& d = *it->second;
  int slot = -1;
  for (size_t i = 0; i < d.slots.size() && slot < 0; ++i) {
    Channel* ch = findChannel(d.slots[i]);
    if (ch == nullptr || !ch->playing) slot = static_cast<int>(i);
  }
  if (slot < 0 && (d.flags & kSampleOverPos)) {
    uint64_t longest = 0;
    for (size_t i = 0; i < d.slots.size(); ++i) {
      Channel* ch = findChannel(d.slots[i]);
      // All slots are playing when this is reached, so findChannel cannot return null. The channel
      // mixed for the most frames gives way; on a tie the earlier slot does.
      if (slot < 0 || ch->playedFrames > longest) {
        slot = static_cast<int>(i);
        longest = ch->playedFrames;
      }
    }
  }
  if (slot < 0) {
    fail(Err::kNoChan);
    return 0;
  }
  // The slot's old channel is gone: its handle no longer answers.
  mixer.channels.erase(d.slots[slot]);
  Handle h = mixer.nextHandle++;
  Channel& ch = mixer.channels[h];
  ch.sample = it->second;
  ch.freq = d.freq;
  d.slots[slot] = h;
  ok();
  return h;
}

Handle streamCreate(const void* data, uint32_t length, uint32_t flags) {
  auto s = std::make_shared<StreamData>();
  s->flags = flags;
  s->reader = {static_cast<const uint8_t*>(data), data != nullptr ? length : 0, 0};
  Err e = data == nullptr ? Err::kIllParam : openVorbis(&s->reader, &s->vf, &s->channels, &s->freq);
  std::lock_guard<std::mutex> lock(mixer.m);
  if (e == Err::kOk && mixer.output == Output::kNone) {
    ov_clear(&s->vf);
    e = Err::kInit;
  }
  if (e != Err::kOk) {
    fail(e);
    return 0;
  }
  s->capacity = s->freq;  // a second of sound ahead of the mix
  s->ring.assign(s->capacity * s->channels, 0.0f);
  Handle h = mixer.nextHandle++;
  mixer.streams[h] = s;
  Channel& ch = mixer.channels[h];
  ch.stream = s;
  ch.freq = s->freq;
  // Only the real device mixes as time passes; the null one decodes as it mixes, and nothing
  // plays from the silent one.
  if (mixer.output == Output::kSdl) streamThread.add(s);
  ok();
  return h;
}

bool streamFree(Handle stream) {
  std::lock_guard<std::mutex> lock(mixer.m);
  auto it = mixer.streams.find(stream);
  if (it == mixer.streams.end()) return fail(Err::kHandle);
  freeStreamLocked(it->second);
  mixer.channels.erase(stream);
  mixer.streams.erase(it);
  return ok();
}

bool channelSetAttributes(Handle channel, int freq, int volume, int pan) {
  std::lock_guard<std::mutex> lock(mixer.m);
  Channel* ch = findChannel(channel);
  if (ch == nullptr) return fail(Err::kHandle);
  // All three values are checked before one is set, so a refused call changes nothing. -1 for
  // frequency or volume and -101 for pan mean unchanged, and frequency 0 restores the source's own
  // rate.
  bool bad = (freq != -1 && freq != 0 && (freq < kMinFreq || freq > kMaxFreq)) || volume < -1 ||
             volume > 100 || pan < -101 || pan > 100;
  if (bad) return fail(Err::kIllParam);
  if (freq != -1) {
    ch->freq = freq == 0 ? (ch->sample ? ch->sample->freq : ch->stream->freq) : freq;
    ch->freqSlide.active = false;
  }
  if (volume != -1) {
    ch->volume = volume;
    ch->volumeSlide.active = false;
    ch->stopAfterFade = false;
  }
  if (pan != -101) {
    ch->pan = pan;
    ch->panSlide.active = false;
  }
  return ok();
}

bool channelGetAttributes(Handle channel, int* freq, int* volume, int* pan) {
  std::lock_guard<std::mutex> lock(mixer.m);
  Channel* ch = findChannel(channel);
  if (ch == nullptr) return fail(Err::kHandle);
  if (freq != nullptr) *freq = static_cast<int>(std::lround(ch->freq));
  if (volume != nullptr) *volume = static_cast<int>(std::lround(ch->volume));
  if (pan != nullptr) *pan = static_cast<int>(std::lround(ch->pan));
  return ok();
}

bool channelSlideAttributes(Handle channel, int freq, int volume, int pan, uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(mixer.m);
  Channel* ch = findChannel(channel);
  if (ch == nullptr) return fail(Err::kHandle);
  bool bad = (freq != -1 && (freq < kMinFreq || freq > kMaxFreq)) || volume < -2 || volume > 100 ||
             pan < -101 || pan > 100;
  if (bad) return fail(Err::kIllParam);
  // At least one frame, so a slide of 0 ms still runs and reaches its target with the next mixed
  // frame.
  uint64_t frames = std::max<uint64_t>(slideFrames(milliseconds), 1);
  auto begin = [frames](Slide& s, double from, double to) { s = {true, from, to, frames, 0}; };
  if (freq != -1) begin(ch->freqSlide, ch->freq, freq);
  if (volume != -1) {
    begin(ch->volumeSlide, ch->volume, volume == -2 ? 0 : volume);
    // -2 fades to 0 and stops the channel there; another volume clears the mark left by an earlier
    // such fade.
    ch->stopAfterFade = volume == -2;
  }
  if (pan != -101) begin(ch->panSlide, ch->pan, pan);
  return ok();
}

bool channelIsSliding(Handle channel) {
  std::lock_guard<std::mutex> lock(mixer.m);
  Channel* ch = findChannel(channel);
  if (ch == nullptr) return fail(Err::kHandle);
  ok();
  return ch->volumeSlide.active;
}

// Starts a channel, or goes on from where it stood when restart is false; one already playing is
// then left alone. A stream restart works in three steps: take it out of the mix, rewind without
// the mixer's lock so that other sounds go on, then look the handle up again, as it may have been
// freed meanwhile.
bool channelPlay(Handle channel, bool restart) {
  std::shared_ptr<StreamData> stream;
  {
    std::lock_guard<std::mutex> lock(mixer.m);
    Channel* ch = findChannel(channel);
    if (ch == nullptr) return fail(Err::kHandle);
    if (ch->playing && !restart) return ok();
    if (ch->sample) {
      if (restart) ch->pos = 0;
      ch->playing = true;
      ch->playedFrames = 0;
      return ok();
    }
    stream = ch->stream;
    if (restart) ch->playing = false;  // out of the mix while it rewinds
  }
  if (restart) rewind(*stream);
  std::lock_guard<std::mutex> lock(mixer.m);
  Channel* ch = findChannel(channel);
  if (ch == nullptr) return fail(Err::kHandle);
  if (restart) ch->primed = false;
  ch->playing = true;
  ch->playedFrames = 0;
  stream->wanted = true;
  streamThread.wake();
  return ok();
}

bool channelStop(Handle channel) {
  std::lock_guard<std::mutex> lock(mixer.m);
  Channel* ch = findChannel(channel);
  if (ch == nullptr) return fail(Err::kHandle);
  finish(*ch);
  return ok();
}

Active channelIsActive(Handle channel) {
  std::lock_guard<std::mutex> lock(mixer.m);
  Channel* ch = findChannel(channel);
  if (ch == nullptr) {
    fail(Err::kHandle);
    return Active::kStopped;
  }
  ok();
  return ch->playing ? Active::kPlaying : Active::kStopped;
}

namespace test {

void setDevices(const std::vector<std::string>& outputs, const std::set<int>& failing) {
  std::lock_guard<std::mutex> lock(mixer.m);
  mixer.nullOutputs = outputs;
  mixer.nullFailing = failing;
}

// Mixes on the calling thread and decodes there too, so a test gets its frames as soon as it asks.
// The sum is not limited to -1 to 1 as in the callback, and other outputs give silence.
std::vector<float> advance(uint32_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  std::lock_guard<std::mutex> lock(mixer.m);
  if (mixer.output == Output::kNull) mixLocked(out.data(), frames, true);
  return out;
}

}  // namespace test

}  // namespace plat::audio
