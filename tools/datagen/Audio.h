// Sampled sound: synthesised effects and music, and their Ogg Vorbis encoding.
#pragma once

#include <string>
#include <vector>

#include "Manifest.h"

struct Pcm {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1
  size_t frames() const { return samples.size() / channels; }
};

// Encodes the samples exactly (the stream's length is the frame count) with a fixed serial number.
std::string encodeOgg(const Pcm& pcm, double quality, const std::string& serialSeed);

Pcm renderSound(const SoundSpec& spec);
Pcm renderMusic(const MusicSpec& spec);

// Folds the tail of a buffer of `loopFrames + overlap` frames onto its head, so that the first
// `loopFrames` frames repeat without a seam. Equal-power, for uncorrelated material.
void foldLoop(Pcm& pcm, size_t loopFrames);
// Scales the samples so that the loudest one reaches `peak`.
void normalise(Pcm& pcm, double peak);
