// Sound effects from the layer recipes of the manifest.
#include <algorithm>
#include <stdexcept>

#include "Audio.h"
#include "Synth.h"

namespace {

// One layer: an oscillator or noise source through an envelope and optional filters.
void renderLayer(const Params& p, std::vector<double>& out, int rate, double length, uint32_t seed) {
  const std::string wave = p.str("wave", "sine");
  const double start = p.num("t", 0);
  // Without "d" the layer lasts to the end of the rendered length, which for a loop includes the
  // overlap that foldLoop needs.
  const double dur = p.num("d", length - start);
  // Both ramps last at least one frame, so the envelope's divisions by attack and release never
  // meet zero.
  const double attack = std::max(p.num("a", 0.002), 1.0 / rate);
  const double release = std::max(p.num("r", 0.01), 1.0 / rate);
  const double decay = p.num("decay", 0);  // exponential fall per second after the attack
  const double amp = p.num("amp", 0.5);
  const auto [f0, f1] = p.range("f", 440);
  const double fcurve = p.num("fcurve", 1);  // >1 bends the glide towards its start
  const auto [vibRate, vibDepth] = p.range("vib", 0);
  const auto [tremRate, tremDepth] = p.range("trem", 0);
  const auto [fmRatio, fmIndexRaw] = std::pair{p.num("fmratio", 0), p.num("fmindex", 0)};
  const double fmIndexEnd = p.num("fmindex2", fmIndexRaw);
  const double duty = p.num("duty", 0.5);
  const auto [lp0, lp1] = p.range("lp", 0);
  const auto [hp0, hp1] = p.range("hp", 0);
  const auto [bp0, bp1] = p.range("bp", 0);
  const double q = p.num("q", 0.7);
  const double drive = p.num("drive", 0);
  const double density = p.num("density", 40);  // crackle impulses per second
  const double stepHz = p.num("steps", 0);      // sample-and-hold noise for a bit-crushed buzz
  const int reps = static_cast<int>(p.num("rep", 1));
  const double every = p.num("every", 0.1);
  const double repGain = p.num("repgain", 1);
  const double repPitch = p.num("reppitch", 1);
  const double jitter = p.num("jitter", 0);

  Noise noise(seed);
  for (int k = 0; k < reps; ++k) {
    double gain = amp * std::pow(repGain, k);
    // White noise is drawn even when jitter is 0, so each repetition moves the generator on by one
    // sample before its sound starts.
    double pitch = std::pow(repPitch, k) * (1 + jitter * noise.white());
    double t0 = start + k * every;
    size_t first = static_cast<size_t>(std::max(0.0, t0 * rate));
    size_t last = std::min(out.size(), static_cast<size_t>((t0 + dur) * rate));
    // holdPhase starts at a full cycle so that the "hold" wave draws its first value on the first
    // frame instead of starting with silence.
    double phase = 0, modPhase = 0, held = 0, holdPhase = 1;
    Svf lp, hp, bp;
    for (size_t i = first; i < last; ++i) {
      double lt = i / static_cast<double>(rate) - t0;
      double u = std::clamp(lt / dur, 0.0, 1.0);
      // The lowest of plateau, attack ramp and release ramp wins. A layer too short for both never
      // reaches 1: 6 ms with the default ramps of 2 and 10 ms peaks at 0.5, 1 ms in.
      double env = std::min({1.0, lt / attack, (dur - lt) / release});
      if (decay > 0 && lt > attack) env *= std::exp(-decay * (lt - attack));
      if (tremDepth > 0) env *= 1 - tremDepth * (0.5 + 0.5 * std::sin(kTwoPi * tremRate * lt));
      double shaped = 1 - std::pow(1 - u, fcurve);
      // The glide is geometric, so equal times cover equal musical intervals; f0 must not be 0.
      // From 440 to 880 at half time, fcurve 1 gives 622 Hz, while fcurve 2 makes shaped 0.75 and
      // gives 740 Hz.
      double f = f0 * std::pow(f1 / f0, shaped) * pitch;
      if (vibDepth > 0) f *= std::pow(2.0, vibDepth / 12 * std::sin(kTwoPi * vibRate * lt));
      // Modulation shifts a copy of the phase; the carrier's own phase advances by f alone and so
      // keeps its pitch. The index counts radians, hence the division by kTwoPi.
      double ph = phase;
      if (fmRatio > 0) {
        double index = fmIndexRaw + (fmIndexEnd - fmIndexRaw) * u;
        ph += index * std::sin(kTwoPi * modPhase) / kTwoPi;
        modPhase += f * fmRatio / rate;
      }
      double s = 0;
      // In "crackle", white noise in -1..1 falls below density / rate * 2 - 1 with probability
      // density / rate, so 40 at any rate gives about 40 impulses a second.
      if (wave == "sine")
        s = shapeSine(ph);
      else if (wave == "tri")
        s = shapeTri(ph);
      else if (wave == "saw")
        s = shapeSaw(ph);
      else if (wave == "square")
        s = shapePulse(ph, duty);
      else if (wave == "noise")
        s = noise.white();
      else if (wave == "pink")
        s = noise.pink() * 3;
      else if (wave == "crackle")
        s = noise.white() < density / rate * 2 - 1 ? noise.white() * 2 : 0;
      else if (wave == "hold") {
        holdPhase += f / rate;
        if (holdPhase >= 1) holdPhase -= std::floor(holdPhase), held = noise.white();
        s = held;
      } else
        throw std::runtime_error("unknown wave " + wave);
      // This rounds the level, not the time: with a value of 4 the sample 0.3 becomes 0.25.
      if (stepHz > 0) s = std::round(s * stepHz) / stepHz;
      phase += f / rate;
      // The filters run in series, each on the output of the one before; a start cutoff of 0
      // leaves one out.
      if (lp0 > 0) lp.step(s, lp0 * std::pow(lp1 / lp0, u), q, rate), s = lp.low();
      if (hp0 > 0) hp.step(s, hp0 * std::pow(hp1 / hp0, u), q, rate), s = hp.high();
      if (bp0 > 0) bp.step(s, bp0 * std::pow(bp1 / bp0, u), q, rate), s = bp.band();
      // Dividing by tanh(1 + drive) keeps an input of 1 at 1, whatever the drive.
      if (drive > 0) s = std::tanh(s * (1 + drive)) / std::tanh(1 + drive);
      out[i] += s * env * gain;
    }
  }
}

}  // namespace

Pcm renderSound(const SoundSpec& spec) {
  const Params& p = spec.params;
  Pcm pcm;
  pcm.rate = static_cast<int>(p.num("rate", 22050));
  double length = p.num("length");
  bool loop = p.num("loop", 0) != 0;
  size_t frames = static_cast<size_t>(length * pcm.rate);
  // The overlap is an eighth of a second or a quarter of the loop, whichever is shorter: 2756
  // frames for 1 s at 22050.
  size_t overlap = loop ? std::min<size_t>(frames / 4, pcm.rate / 8) : 0;
  double rendered = static_cast<double>(frames + overlap) / pcm.rate;
  std::vector<double> mix(frames + overlap);
  uint32_t seed = 1;
  // Seeds follow the layer order, so moving a layer in the recipe changes its noise.
  for (const auto& layer : spec.layers) renderLayer(layer, mix, pcm.rate, rendered, seed++ * 7919);
  pcm.samples.assign(mix.begin(), mix.end());
  if (loop) {
    foldLoop(pcm, frames);
  } else {
    // Short fades keep the ends free of clicks.
    size_t in = std::min<size_t>(frames, pcm.rate / 1000), fadeOut = std::min<size_t>(frames, pcm.rate / 100);
    for (size_t i = 0; i < in; ++i) pcm.samples[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < fadeOut; ++i) pcm.samples[frames - 1 - i] *= static_cast<float>(i) / fadeOut;
  }
  // Comes after folding and fading, since both change the loudest sample.
  normalise(pcm, p.num("peak", 0.8));  // lossy coding overshoots a little
  return pcm;
}

// Blends the frames past loopFrames into the head, so that the jump from the last frame to the
// first continues the sound. Needs at least loopFrames frames and no more overlap than loopFrames.
void foldLoop(Pcm& pcm, size_t loopFrames) {
  size_t total = pcm.frames();
  size_t overlap = total - loopFrames;
  for (size_t i = 0; i < overlap; ++i) {
    double t = (i + 0.5) / overlap;
    // The squares of the two gains add up to 1, which keeps the power even. With an overlap of 4
    // the first frame takes 0.195 of the head and 0.981 of the tail.
    double in = std::sin(t * kTwoPi / 4), out = std::cos(t * kTwoPi / 4);
    for (int c = 0; c < pcm.channels; ++c) {
      float& head = pcm.samples[i * pcm.channels + c];
      head = static_cast<float>(head * in + pcm.samples[(loopFrames + i) * pcm.channels + c] * out);
    }
  }
  pcm.samples.resize(loopFrames * pcm.channels);
}

void normalise(Pcm& pcm, double peak) {
  float loudest = 0;
  for (float s : pcm.samples) loudest = std::max(loudest, std::fabs(s));
  // Silence has no peak to scale by.
  if (loudest <= 0) return;
  float scale = static_cast<float>(peak / loudest);
  for (float& s : pcm.samples) s *= scale;
}
