/*
 * Decodes an Ogg Vorbis file from memory into interleaved floats, and measures a stereo mix
 * against such a source or by its level alone.
 */
#include "support/SoundCheck.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/MemoryFile.h"

namespace {

struct MemorySource {
  const uint8_t* data;
  size_t size, at = 0;
};

// Follows fread: the result counts whole items, and 0 marks the end. The clamp keeps the position
// from passing the end of the data.
size_t readMemory(void* out, size_t size, size_t count, void* source) {
  auto* s = static_cast<MemorySource*>(source);
  size_t n = std::min(size * count, s->size - s->at);
  std::memcpy(out, s->data + s->at, n);
  s->at += n;
  return size ? n / size : 0;
}

}  // namespace

Decoded decodeOgg(const std::string& file) {
  MemoryFile bytes(file);
  MemorySource source{bytes.pData.get(), bytes.size};
  OggVorbis_File vf;
  // Without a seek callback vorbisfile treats the data as a plain stream, and without a close
  // callback the bytes stay with the MemoryFile.
  ov_callbacks callbacks = {readMemory, nullptr, nullptr, nullptr};
  Decoded d;
  if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return d;
  vorbis_info* info = ov_info(&vf, -1);
  d.rate = static_cast<int>(info->rate);
  d.channels = info->channels;
  for (;;) {
    float** pcm;
    int section;
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    // Zero is the end of the stream and a negative value an error; either way the samples decoded
    // so far are kept.
    if (n <= 0) break;
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return d;
}

double worstDifference(const std::vector<float>& mix, const Decoded& source, size_t first, size_t frames,
                       size_t step, double left, double right, bool wrap) {
  double worst = 0;
  for (size_t i = 0; i < frames; ++i) {
    // Here first counts mix frames, not source frames: first 10, i 3 and step 2 give source frame
    // 26, or 6 when wrapping in a source of 20.
    size_t at = (first + i) * step;
    if (wrap) at %= source.frames();
    // A mono source is heard on both sides, a stereo one side by side.
    double l = source.samples[at * source.channels];
    double r = source.samples[at * source.channels + (source.channels == 2 ? 1 : 0)];
    worst = std::max(worst, std::fabs(mix[i * 2] - l * left));
    worst = std::max(worst, std::fabs(mix[i * 2 + 1] - r * right));
  }
  return worst;
}

// The root mean square over both channels together, so a mix steady at 0.5 gives 0.5; frames must
// be above zero.
double loudness(const std::vector<float>& mix, size_t first, size_t frames) {
  double sum = 0;
  for (size_t i = first * 2; i < (first + frames) * 2; ++i) sum += mix[i] * mix[i];
  return std::sqrt(sum / (frames * 2));
}
