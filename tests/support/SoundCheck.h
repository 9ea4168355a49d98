// An Ogg file of the data set decoded whole, as the reference for what the mixer plays, and the
// measures that compare a mix with it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct Decoded {
  int rate = 0, channels = 0;
  std::vector<float> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Read through the file manager (archive or disk); empty when it does not decode.
Decoded decodeOgg(const std::string& file);

// The largest difference between a mix (interleaved left and right) and the source, frame by
// frame from the mix's start: mix frame i against source frame (first + i) x step, wrapping round
// the source when `wrap`, at the gains of the two sides (a stereo source side by side).
double worstDifference(const std::vector<float>& mix, const Decoded& source, size_t first, size_t frames,
                       size_t step, double left, double right, bool wrap);
// The root mean square of `frames` frames of a mix from `first`.
double loudness(const std::vector<float>& mix, size_t first, size_t frames);
