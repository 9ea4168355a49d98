// Music from the scores in data/music: melodies written out, accompaniment generated from the
// chord line, synthesised voices, a small stereo reverb, and loops whose tails wrap round.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Art.h"
#include "Audio.h"
#include "Synth.h"

namespace {

// Beats count from the start of the whole song, not of the section, and stay free of tempo and
// swing until renderMusic turns them into seconds.
struct Note {
  double beat = 0, length = 1;
  int pitch = 60;  // MIDI number
  double velocity = 1;
};

// The params serve twice: as sound settings in playNote and as defaults for generated parts in
// autoPart. The notes pile up section by section in the order the lines are read, so they are not
// sorted by time.
struct Instrument {
  std::string voice;
  Params params;
  std::vector<Note> notes;
};

struct Chord {
  int root = 0;            // pitch class
  // Offsets may pass an octave: the ninth is stored as 14, not 2, so that it sounds above the
  // other tones.
  std::vector<int> tones;  // semitones above the root
  int bass = -1;           // pitch class of a slash bass, else -1
};

struct Section {
  std::vector<std::vector<Chord>> bars;
  // A list and not a map, since one instrument may have several lines in a section; its melody
  // lines then follow on from each other.
  std::vector<std::pair<std::string, std::vector<std::string>>> lines;  // instrument, words
};

class ScoreError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes either case and throws for a character outside a to g. A chord that ends in a bare slash
// fails here too, as its bass letter reads as a null character.
int pitchClass(char letter) {
  static const std::map<char, int> classes = {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5},
                                              {'g', 7}, {'a', 9}, {'b', 11}};
  auto it = classes.find(static_cast<char>(std::tolower(letter)));
  if (it == classes.end()) throw ScoreError(std::string("bad note letter ") + letter);
  return it->second;
}

// "C", "F#m7", "Bb/D": root, quality, optional bass.
Chord parseChord(const std::string& text) {
  Chord chord;
  size_t i = 0;
  chord.root = pitchClass(text[i++]);
  if (i < text.size() && (text[i] == '#' || text[i] == 'b')) chord.root += text[i++] == '#' ? 1 : -1;
  // An accidental can leave the octave: Cb gives 0 - 1 = -1 and becomes 11, B# gives 12 and
  // becomes 0.
  chord.root = (chord.root + 12) % 12;
  std::string rest = text.substr(i);
  auto slash = rest.find('/');
  if (slash != std::string::npos) {
    std::string b = rest.substr(slash + 1);
    chord.bass = pitchClass(b[0]) + (b.size() > 1 ? (b[1] == '#' ? 1 : -1) : 0);
    // The wrap matters here because -1 means "no slash bass", and a bass of Cb would otherwise
    // store just that.
    chord.bass = (chord.bass + 12) % 12;
    rest = rest.substr(0, slash);
  }
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},         {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},   {"maj7", {0, 4, 7, 11}},
      {"m7", {0, 3, 7, 10}},   {"dim", {0, 3, 6}},       {"dim7", {0, 3, 6, 9}}, {"aug", {0, 4, 8}},
      {"sus4", {0, 5, 7}},     {"sus2", {0, 2, 7}},      {"6", {0, 4, 7, 9}},    {"m6", {0, 3, 7, 9}},
      {"add9", {0, 4, 7, 14}}, {"9", {0, 4, 7, 10, 14}}, {"5", {0, 7}}};
  // The whole text left after root and bass must match an entry, so an unlisted quality throws
  // instead of falling back to a triad.
  auto q = qualities.find(rest);
  if (q == qualities.end()) throw ScoreError("unknown chord " + text);
  chord.tones = q->second;
  return chord;
}

// Note words: "E5/4", "r/8.", "[C4E4G4]/2", "~/4" (tie); a missing length repeats the last one.
class MelodyReader {
 public:
  MelodyReader(int beatsPerBar, int transpose) : beatsPerBar_(beatsPerBar), transpose_(transpose) {}

  // Appends one line's notes to out, which may already hold notes of earlier lines. Rests and ties
  // move the beat on just as notes do, so bar checks count them.
  void read(const std::vector<std::string>& words, double startBeat, std::vector<Note>& out) {
    double beat = startBeat;
    for (const auto& word : words) {
      if (word == "|") {
        // Adding up lengths such as thirds of a beat leaves small errors, so a bar line may fall
        // just before or just after the true bar. Both ends of the remainder are tested for that
        // reason.
        double inBar = std::fmod(beat - startBeat, beatsPerBar_);
        if (inBar > 1e-6 && beatsPerBar_ - inBar > 1e-6)
          throw ScoreError("bar line off the bar at beat " + std::to_string(beat - startBeat));
        continue;
      }
      auto slash = word.find('/');
      std::string head = word.substr(0, slash);
      if (slash != std::string::npos) length_ = parseLength(word.substr(slash + 1));
      if (head == "~") {
        // A tie lengthens every note of the last chord by walking back while the start matches:
        // "[C4E4G4]/2 ~/4" turns three notes of 2 beats into 3 beats. The exact comparison works
        // because lastStart_ and the notes' beats are copies of one value.
        if (!out.empty()) {
          for (auto it = out.rbegin(); it != out.rend() && it->beat == lastStart_; ++it)
            it->length += length_;
        }
      } else if (head != "r") {
        lastStart_ = beat;
        for (int pitch : pitches(head)) out.push_back({beat, length_, pitch + transpose_, 1});
      }
      beat += length_;
    }
    end_ = beat;
  }
  double end() const { return end_; }

 private:
  static double parseLength(const std::string& text) {
    bool dotted = !text.empty() && text.back() == '.';
    double n = std::stod(dotted ? text.substr(0, text.size() - 1) : text);
    // Lengths are fractions of a whole note, and a beat is a quarter: "4" gives 1 beat, "8." gives
    // 4 / 8 * 1.5 = 0.75.
    return 4 / n * (dotted ? 1.5 : 1);
  }
  static std::vector<int> pitches(const std::string& head) {
    std::vector<int> list;
    std::string body = head;
    if (!body.empty() && body.front() == '[') body = body.substr(1, body.size() - 2);
    for (size_t i = 0; i < body.size();) {
      int pc = pitchClass(body[i++]);
      if (i < body.size() && (body[i] == '#' || body[i] == 'b')) pc += body[i++] == '#' ? 1 : -1;
      if (i >= body.size() || !std::isdigit(static_cast<unsigned char>(body[i])))
        throw ScoreError("note without octave: " + head);
      // The octave is a single digit, and C4 is 60: A4 gives 9 + 12 * (4 + 1) = 69. An accidental
      // may cross the octave, so Cb4 is 59.
      list.push_back(pc + 12 * (body[i++] - '0' + 1));
    }
    return list;
  }
  int beatsPerBar_, transpose_;
  // lastStart_ begins at -1, where no note starts, so a tie that opens a line only passes time.
  double length_ = 1, lastStart_ = -1, end_ = 0;
};

struct Score {
  double tempo = 120;
  int beatsPerBar = 4;
  int transpose = 0;
  // The tail is in seconds after the last bar, swing is a share of half a beat, and reverb scales
  // the wet signal when it is mixed in.
  double reverb = 0.2, swing = 0, tail = 3, gain = 0.9;
  bool loop = true;
  std::map<std::string, Instrument> instruments;
  std::map<std::string, Section> sections;
  std::vector<std::string> song;
};

// Reads the score line by line, choosing by the first word. Setting words are recognised inside
// sections as well, so an instrument that bears one of those names could not have a line of its
// own. A missing value throws through at().
Score readScore(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw ScoreError("cannot read " + path);
  Score score;
  Section* section = nullptr;
  for (std::string line; std::getline(in, line);) {
    stripComment(line);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    const std::string& key = w[0];
    if (key == "tempo")
      score.tempo = std::stod(w.at(1));
    else if (key == "beats")
      score.beatsPerBar = std::stoi(w.at(1));
    else if (key == "transpose")
      score.transpose = std::stoi(w.at(1));
    else if (key == "reverb")
      score.reverb = std::stod(w.at(1));
    else if (key == "swing")
      score.swing = std::stod(w.at(1));
    else if (key == "tail")
      score.tail = std::stod(w.at(1));
    else if (key == "gain")
      score.gain = std::stod(w.at(1));
    else if (key == "loop")
      score.loop = w.at(1) == "yes";
    else if (key == "song")
      score.song.assign(w.begin() + 1, w.end());
    else if (key == "instrument") {
      Instrument inst;
      inst.voice = w.at(2);
      for (size_t i = 3; i < w.size(); ++i) {
        auto eq = w[i].find('=');
        inst.params.set(w[i].substr(0, eq), w[i].substr(eq + 1));
      }
      score.instruments[w.at(1)] = inst;
    } else if (key == "section") {
      // The pointer stays good while more sections are added, because a std::map does not move its
      // elements. Naming a section again reopens it and appends.
      section = &score.sections[w.at(1)];
    } else if (!section) {
      throw ScoreError("line outside a section: " + line);
    } else if (key == "chords") {
      std::vector<Chord> bar;
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "|") {
          section->bars.push_back(bar);
          bar.clear();
        } else if (w[i] == "%") {
          // Copies the bar before it, which must already be in this section; the next bar line, or
          // the end of the line, stores the copy.
          bar = section->bars.back();
        } else {
          bar.push_back(parseChord(w[i]));
        }
      }
      // Lets the last bar go without a closing bar line.
      if (!bar.empty()) section->bars.push_back(bar);
    } else {
      // An unknown first word is taken as an instrument name. It is checked only when renderMusic
      // plays the section, so instruments may be declared after it.
      section->lines.push_back({key, std::vector<std::string>(w.begin() + 1, w.end())});
    }
  }
  return score;
}

// ---- accompaniment from the chord line ------------------------------------------------------

int nearest(int pitchClassValue, int around) {
  // Finds the pitch of this class at or below the centre, then moves up an octave if that is
  // nearer. Class 9 around 64 gives 57, which is 7 away, so the result is 69. Results lie from 6
  // below to 5 above, and the double remainder copes with classes pushed out of 0 to 11 by a
  // transpose.
  int p = around - ((around - pitchClassValue) % 12 + 12) % 12;
  return around - p > 6 ? p + 12 : p;
}

// Turns the chord bars into notes of one style. The chords of a bar share it equally, and each one
// is voiced near a fixed centre, so the part keeps its register however the roots jump.
void autoPart(const std::string& style, const Params& params, const Section& section, int beatsPerBar,
              double start, int transpose, std::vector<Note>& out) {
  int octave = static_cast<int>(params.num("oct", style == "bass" ? 2 : 4));
  // An E in the chosen octave: 12 * 3 + 4 = 40 for the bass default, 64 for the others.
  int centre = 12 * (octave + 1) + 4;
  for (size_t b = 0; b < section.bars.size(); ++b) {
    const auto& bar = section.bars[b];
    double segment = static_cast<double>(beatsPerBar) / bar.size();
    for (size_t c = 0; c < bar.size(); ++c) {
      const Chord& chord = bar[c];
      double t0 = start + b * beatsPerBar + c * segment;
      int root = nearest(chord.root + transpose, centre);
      int bass = chord.bass >= 0 ? nearest(chord.bass + transpose, centre) : root;
      std::vector<int> tones;
      for (int t : chord.tones) tones.push_back(root + t);
      auto add = [&](double at, double len, int pitch, double vel = 1) {
        out.push_back({at, len, pitch, vel});
      };
      std::string pattern = params.str("pattern", "");
      if (style == "bass") {
        std::string kind = params.str("kind", "root");
        if (kind == "root") {
          add(t0, segment, bass);
        } else if (kind == "pump") {
          // The small margin here and in the loops below stops rounding in x from adding a note
          // where the next chord begins.
          for (double x = 0; x < segment - 1e-6; x += 0.5) add(t0 + x, 0.45, bass, x == 0 ? 1 : 0.8);
        } else if (kind == "oompah") {
          // Bass on even beats, the fifth on odd ones. The fifth drops an octave when the root is
          // above the centre: with centre 40, root 43 gives 50 - 12 = 38.
          for (int k = 0; k < segment - 1e-6; ++k)
            add(t0 + k, 0.9, k % 2 == 0 ? bass : root + 7 - 12 * (root + 7 > centre + 7));
        } else if (kind == "walk") {
          // The chord to walk towards is the next in the bar, then the first of the next bar, and
          // after the last bar the section's first chord, as if it repeated.
          const auto& next = b + 1 < section.bars.size() || c + 1 < bar.size()
                                 ? (c + 1 < bar.size() ? bar[c + 1] : section.bars[b + 1][0])
                                 : section.bars[0][0];
          int target = nearest(next.root + transpose, centre);
          // Bass, second chord tone, fifth, then a semitone short of the next root. From C to F
          // around 40 that is 36, 40, 43, 40, leading to 41. A chord of two beats plays just the
          // first two steps.
          int steps[4] = {bass, root + chord.tones[1 % chord.tones.size()], root + 7,
                          target + (target > root ? -1 : 1)};
          for (int k = 0; k < segment - 1e-6; ++k)
            add(t0 + k, 0.9, steps[std::min(k, 3)] - (k == 2 && root + 7 > centre + 6 ? 12 : 0));
        }
      } else if (style == "pad") {
        for (int t : tones) add(t0, segment, t);
      } else if (style == "arp") {
        double rate = params.num("rate", 0.5);
        if (pattern.empty()) pattern = "0123";
        int k = 0;
        for (double x = 0; x < segment - 1e-6; x += rate, ++k) {
          // Digits index the chord tones and run on into higher octaves: on a triad, 3 gives tone
          // 0 plus 12, while on a seventh chord it is the seventh. The pattern starts afresh with
          // each chord.
          int idx = pattern[k % pattern.size()] - '0';
          int octaveUp = idx / static_cast<int>(tones.size());
          add(t0 + x, rate * params.num("hold", 1), tones[idx % tones.size()] + 12 * octaveUp);
        }
      } else if (style == "stab") {
        // Starts at 0.5, so the chords fall between the beats.
        for (double x = 0.5; x < segment - 1e-6; x += 1)
          for (int t : tones) add(t0 + x, 0.35, t, 0.8);
      } else if (style == "block") {
        for (double x = 0; x < segment - 1e-6; x += 1)
          for (int t : tones) add(t0 + x, 0.8, t, x == 0 ? 1 : 0.75);
      } else {
        throw ScoreError("unknown accompaniment " + style);
      }
    }
  }
}

// ---- voices ---------------------------------------------------------------------------------

struct Render {
  int rate;
  // The buffers are borrowed from the caller and must have equal lengths, because playNote tests
  // its position against left alone.
  std::vector<float>& left;
  std::vector<float>& right;
  std::vector<float>& send;  // reverb input (mono)
};

// Pitch 69 is 440 Hz and 12 more doubles it. Taking a double lets detune work in fractions of a
// semitone.
double midiHz(double pitch) {
  return 440.0 * std::pow(2.0, (pitch - 69) / 12);
}

enum class Voice {
  Bell,
  Glock,
  Marimba,
  Pluck,
  Lead,
  Pad,
  Strings,
  Organ,
  Brass,
  Bass,
  Kick,
  Snare,
  Hat,
  Ohat,
  Clap,
  Sleigh,
  Crash,
  Tom
};

Voice voiceOf(const std::string& name) {
  static const std::map<std::string, Voice> voices = {
      {"bell", Voice::Bell},       {"glock", Voice::Glock}, {"marimba", Voice::Marimba},
      {"pluck", Voice::Pluck},     {"lead", Voice::Lead},   {"pad", Voice::Pad},
      {"strings", Voice::Strings}, {"organ", Voice::Organ}, {"brass", Voice::Brass},
      {"bass", Voice::Bass},       {"kick", Voice::Kick},   {"snare", Voice::Snare},
      {"hat", Voice::Hat},         {"ohat", Voice::Ohat},   {"clap", Voice::Clap},
      {"sleigh", Voice::Sleigh},   {"crash", Voice::Crash}, {"tom", Voice::Tom}};
  auto it = voices.find(name);
  if (it == voices.end()) throw ScoreError("unknown voice " + name);
  return it->second;
}

// Writes one note of an instrument into the buffers.
void playNote(const Instrument& inst, const Note& note, double startSec, double lenSec, Render& r,
              uint32_t seed) {
  const Params& p = inst.params;
  const std::string& v = inst.voice;
  const Voice voice = voiceOf(v);
  double vol = p.num("vol", 0.5) * note.velocity;
  double pan = p.num("pan", 0);
  double rev = p.num("rev", 0.3);
  // Equal-power panning: pan -1 gives an angle of 0, all left; 0 gives 45 degrees and about 0.707
  // on both sides; 1 gives all right.
  double gl = std::cos((pan + 1) * kTwoPi / 8), gr = std::sin((pan + 1) * kTwoPi / 8);
  double f = midiHz(note.pitch + p.num("detune", 0));
  double release = p.num("release", 0.08);
  double ring = lenSec + release;  // how long the note sounds
  // Struck voices ring on after the note, until they have died away.
  static const std::map<std::string, double> decays = {
      {"bell", 2.5}, {"glock", 1.8}, {"marimba", 0.9}, {"pluck", 0.6},   {"kick", 0.6},  {"snare", 0.35},
      {"hat", 0.12}, {"ohat", 0.6},  {"clap", 0.3},    {"sleigh", 0.25}, {"crash", 2.5}, {"tom", 0.8}};
  auto struck = decays.find(v);
  // The ring time can lengthen a struck note but not cut it below its written length plus release.
  if (struck != decays.end()) ring = std::max(ring, p.num("ring", struck->second));
  size_t first = static_cast<size_t>(startSec * r.rate);
  size_t count = static_cast<size_t>(ring * r.rate);
  Noise noise(seed);
  Svf filter, filter2;
  std::vector<double> ks;  // Karplus-Strong delay line
  size_t ksAt = 0;
  if (voice == Voice::Pluck) {
    // The line holds one period, 100 samples for 440 Hz at 44100, and this sets the pitch. Two is
    // the least that lets a sample be averaged with a different neighbour.
    ks.resize(std::max<size_t>(2, static_cast<size_t>(r.rate / f)));
    for (auto& s : ks) s = noise.white();
  }
  double phase = 0, phase2 = 0, phase3 = 0, mod = 0, last = 0;
  // Read once before the sample loop, since num searches a map and parses text on each call.
  const double cutoff = p.num("cutoff", 2500);
  const double decay = p.num("decay", 2.2), duty = p.num("duty", 0.3), damp = p.num("damp", 0.996);
  const double attack = p.num("attack", voice == Voice::Strings ? 0.12 : 0.35);
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / r.rate;
    double s = 0;
    // Sustained voices: attack, hold for the note, release.
    auto sustained = [&](double attack) {
      double e = std::min(1.0, t / attack);
      if (t > lenSec) e *= std::max(0.0, 1 - (t - lenSec) / release);
      return e;
    };
    if (voice == Voice::Bell) {
      // The modulation fades faster than the tone at the default decay, so the strike is bright
      // and the ring settles towards a plain sine.
      double index = 3.2 * std::exp(-t * 3);
      s = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * mod)) * std::exp(-t * decay);
      s += 0.25 * std::sin(kTwoPi * phase * 2.0) * std::exp(-t * 5);
      mod += f * 3.5 / r.rate;
      s *= std::min(1.0, t / 0.002);
    } else if (voice == Voice::Glock || voice == Voice::Marimba) {
      bool wood = voice == Voice::Marimba;
      // The upper partials die sooner than the fundamental. The marimba's second one sits two
      // octaves up, at 4 times the pitch, while the glockenspiel's are inharmonic.
      s = std::sin(kTwoPi * phase) * std::exp(-t * (wood ? 5 : 2.5)) +
          (wood ? 0.3 : 0.35) * std::sin(kTwoPi * phase * (wood ? 4.0 : 2.756)) *
              std::exp(-t * (wood ? 25 : 7)) +
          (wood ? 0.0 : 0.15) * std::sin(kTwoPi * phase * 5.404) * std::exp(-t * 14);
      s *= std::min(1.0, t / 0.001);
    } else if (voice == Voice::Pluck) {
      size_t nextAt = (ksAt + 1) % ks.size();
      double out = ks[ksAt];
      // Averaging neighbours is a gentle low-pass, so high overtones fade first on each trip round
      // the line, and damp below 1 drains the rest.
      ks[ksAt] = (ks[ksAt] + ks[nextAt]) * 0.5 * damp;
      ksAt = nextAt;
      s = out * (t > lenSec + 0.3 ? std::max(0.0, 1 - (t - lenSec - 0.3) / 0.3) : 1);
    } else if (voice == Voice::Lead) {
      // Vibrato waits 0.18 s and then grows to full depth over 0.25 s, so short notes stay
      // straight.
      double vib = t > 0.18 ? 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, (t - 0.18) * 4) : 0;
      s = 0.6 * shapePulse(phase, duty) + 0.4 * shapeSaw(phase2);
      phase2 += f * (1 + vib) * 1.003 / r.rate;
      // Adds the vibrato's share alone; the steady f / rate comes from the shared step at the end
      // of the loop.
      phase += f * vib / r.rate;
      filter.step(s, cutoff, 0.8, r.rate);
      s = filter.low() * sustained(0.01) * (0.75 + 0.25 * std::exp(-t * 6));
    } else if (voice == Voice::Pad || voice == Voice::Strings) {
      bool str = voice == Voice::Strings;
      double vib = str ? 0.003 * std::sin(kTwoPi * 5 * t) : 0;
      s = (shapeSaw(phase) + shapeSaw(phase2) + shapeSaw(phase3)) / 3;
      // The side saws sit 0.45 percent above and below the middle one, which makes the slow
      // beating of an ensemble.
      phase2 += f * (1.0045 + vib) / r.rate;
      phase3 += f * (0.9955 - vib) / r.rate;
      phase += f * vib / r.rate;
      filter.step(s, cutoff * (str ? 1.2 : 0.6), 0.7, r.rate);
      s = filter.low() * sustained(attack);
    } else if (voice == Voice::Organ) {
      // The four amplitudes add up to 2, so halving the sum keeps it within 1.
      s = (std::sin(kTwoPi * phase) + 0.5 * std::sin(2 * kTwoPi * phase) +
           0.3 * std::sin(3 * kTwoPi * phase) + 0.2 * std::sin(4 * kTwoPi * phase)) /
          2 * sustained(0.01);
    } else if (voice == Voice::Brass) {
      s = shapeSaw(phase);
      double env = std::min(1.0, t / 0.04);
      // The filter opens over 40 ms and then eases back towards 400 + 0.6 * cutoff, which is 1900
      // for the default 2500.
      filter.step(s, 400 + cutoff * env * (0.6 + 0.4 * std::exp(-t * 4)), 0.9, r.rate);
      s = filter.low() * sustained(0.03);
    } else if (voice == Voice::Bass) {
      s = 0.6 * shapeSaw(phase) + 0.6 * shapeTri(phase);
      filter.step(s, 250 + cutoff * 0.4 * std::exp(-t * 8), 0.9, r.rate);
      s = filter.low() * sustained(0.004) * (0.7 + 0.3 * std::exp(-t * 5));
    } else if (voice == Voice::Kick) {
      double fk = 45 + 110 * std::exp(-t * 28);
      s = std::sin(kTwoPi * phase) * std::exp(-t * 9) + 0.3 * noise.white() * std::exp(-t * 200);
      // Takes back the shared step, leaving fk alone: the kick sweeps from 155 down to 45 Hz
      // whatever the note's pitch.
      phase += fk / r.rate - f / r.rate;
    } else if (voice == Voice::Snare) {
      filter.step(noise.white(), 1900, 0.6, r.rate);
      s = filter.band() * 1.4 * std::exp(-t * 16) + 0.5 * std::sin(kTwoPi * 185 * t) * std::exp(-t * 25);
    } else if (voice == Voice::Hat || voice == Voice::Ohat) {
      filter.step(noise.white(), 7500, 0.7, r.rate);
      s = filter.high() * std::exp(-t * (voice == Voice::Hat ? 45 : 9));
    } else if (voice == Voice::Clap) {
      filter.step(noise.white(), 1300, 0.8, r.rate);
      double env = 0;
      // Three bursts 11 ms apart; the first two die quickly and the last one, with its slower
      // decay, forms the tail.
      for (double b : {0.0, 0.011, 0.022})
        if (t >= b) env += std::exp(-(t - b) * (b < 0.02 ? 140 : 20));
      s = filter.band() * env;
    } else if (voice == Voice::Sleigh) {
      // Little jingles: clusters of inharmonic high partials, shaken twice.
      double shake = std::exp(-t * 30) + 0.6 * (t > 0.03 ? std::exp(-(t - 0.03) * 25) : 0);
      s = (std::sin(kTwoPi * 5100 * t) + std::sin(kTwoPi * 6340 * t + 1) + std::sin(kTwoPi * 7810 * t + 2) +
           std::sin(kTwoPi * 9260 * t + 3)) *
          0.2 * shake;
      filter.step(noise.white(), 8000, 0.7, r.rate);
      s = (s + filter.high() * 0.6 * shake) * (0.8 + 0.2 * noise.white());
    } else if (voice == Voice::Crash) {
      filter.step(noise.white(), 5000, 0.7, r.rate);
      s = filter.high() * std::exp(-t * 2.2);
    } else if (voice == Voice::Tom) {
      double ft = f * (1 + 0.6 * std::exp(-t * 20));
      s = std::sin(kTwoPi * phase) * std::exp(-t * 7);
      // Adds just the difference from f, so the drum starts at 1.6 times its pitch and falls to
      // it.
      phase += (ft - f) / r.rate;
    }
    // The common phase step. A branch that bends the pitch must add only its deviation, or the
    // oscillator would advance twice.
    if (v != "pluck") phase += f / r.rate;
    (void)last;
    size_t at = first + i;
    if (at >= r.left.size()) break;
    float out = static_cast<float>(s * vol);
    r.left[at] += out * static_cast<float>(gl);
    r.right[at] += out * static_cast<float>(gr);
    // The send is taken before panning, so a hard-panned instrument still feeds both reverbs.
    r.send[at] += out * static_cast<float>(rev);
  }
}

// A small Schroeder reverb, one per channel with different delays.
class Reverb {
 public:
  // Delays are given in samples at 44100 and scaled to the rate. The spread lengthens them all, so
  // two channels with different spreads echo at different times and sound wide.
  Reverb(int rate, int spread) {
    for (int d : {1116, 1188, 1277, 1356})
      combs_.push_back({std::vector<float>((d + spread) * rate / 44100), 0});
    for (int d : {556, 441}) allpasses_.push_back({std::vector<float>((d + spread) * rate / 44100), 0});
  }
  float step(float in) {
    float out = 0;
    for (auto& c : combs_) {
      float y = c.buffer[c.at];
      // A low-pass inside the feedback makes high frequencies die sooner. Its weights add up to 1,
      // so the 0.8 below keeps the loop gain under 1 and the echoes fade.
      c.low = y * 0.75f + c.low * 0.25f;
      c.buffer[c.at] = in + c.low * 0.8f;
      if (++c.at == c.buffer.size()) c.at = 0;
      out += y;
    }
    // The allpasses run in series on the summed combs, multiplying the echoes into a denser tail.
    for (auto& a : allpasses_) {
      float y = a.buffer[a.at];
      a.buffer[a.at] = out + y * 0.5f;
      if (++a.at == a.buffer.size()) a.at = 0;
      out = y - out;
    }
    return out * 0.25f;
  }

 private:
  struct Comb {
    std::vector<float> buffer;
    size_t at;
    float low = 0;
  };
  struct Allpass {
    std::vector<float> buffer;
    size_t at;
  };
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
};

}  // namespace

// Lays out all notes first, then renders them, folds the tail, adds reverb and sets the level. The
// order matters: the reverb must hear the folded send, and the level can be set only once
// everything is mixed.
Pcm renderMusic(const MusicSpec& spec) {
  Score score = readScore(dataDir() + "/music/" + spec.params.str("score"));
  const double secPerBeat = 60.0 / score.tempo;
  // Lay the song out: each section's lines become notes of their instruments.
  double beat = 0;
  for (const auto& name : score.song) {
    auto found = score.sections.find(name);
    if (found == score.sections.end()) throw ScoreError("no section " + name);
    const Section& section = found->second;
    // The chord line alone fixes a section's length, so a section of melody or drums needs one
    // too.
    double length = section.bars.size() * score.beatsPerBar;
    // Where each instrument's melody has got to, in beats from the section start. Accompaniment
    // and drum lines leave it alone and so can lie over a melody.
    std::map<std::string, double> cursor;
    for (const auto& [instName, words] : section.lines) {
      auto inst = score.instruments.find(instName);
      if (inst == score.instruments.end()) throw ScoreError("no instrument " + instName);
      auto& notes = inst->second.notes;
      if (!words.empty() && words[0] == "auto") {
        // A copy, so that options on this line do not carry over to the instrument's other lines.
        Params params = inst->second.params;
        for (size_t i = 2; i < words.size(); ++i) {
          auto eq = words[i].find('=');
          params.set(words[i].substr(0, eq), words[i].substr(eq + 1));
        }
        autoPart(words.at(1), params, section, score.beatsPerBar, beat, score.transpose, notes);
      } else if (!words.empty() && words[0] == "hits") {
        // Drum steps: one pattern per bar, cycled; x a hit, o a soft one.
        for (size_t b = 0; b < section.bars.size(); ++b) {
          // Needs at least one pattern after the word "hits". Two patterns over four bars play 1,
          // 2, 1, 2, and 16 characters in a bar of 4 beats make steps of 0.25.
          const std::string& pattern = words[1 + b % (words.size() - 1)];
          double step = static_cast<double>(score.beatsPerBar) / pattern.size();
          for (size_t k = 0; k < pattern.size(); ++k)
            if (pattern[k] != '.')
              notes.push_back(
                  {beat + b * score.beatsPerBar + k * step, step, 60, pattern[k] == 'x' ? 1.0 : 0.5});
        }
      } else {
        MelodyReader reader(score.beatsPerBar, score.transpose);
        double at = beat + cursor[instName];
        reader.read(words, at, notes);
        cursor[instName] = reader.end() - beat;
      }
    }
    // A melody may stop short of the section, but running past it would overlap the next one.
    for (const auto& [instName, used] : cursor)
      if (used > length + 1e-6) throw ScoreError(spec.file + ": " + instName + " runs past section " + name);
    beat += length;
  }
  const int rate = 44100;
  const double total = beat * secPerBeat;
  size_t frames = static_cast<size_t>(std::lround(total * rate));
  size_t padded = frames + static_cast<size_t>(score.tail * rate);
  std::vector<float> left(padded), right(padded), send(padded);
  Render r{rate, left, right, send};
  uint32_t seed = 1;
  for (auto& [name, inst] : score.instruments) {
    for (const auto& n : inst.notes) {
      double b = n.beat;
      double frac = b - std::floor(b);
      // Only notes that start halfway through a beat are delayed: a swing of 0.33 moves 0.5 to
      // 0.665. Their length stays the same.
      if (score.swing > 0 && std::fabs(frac - 0.5) < 1e-6) b += score.swing * 0.5;
      playNote(inst, n, b * secPerBeat, n.length * secPerBeat * inst.params.num("legato", 0.95), r, seed++);
    }
  }
  auto wrap = [&](std::vector<float>& v) {
    // Adds what rings past the end onto the start, as it would sound on the next time round.
    // Without a loop the tail simply stays.
    if (score.loop)
      for (size_t i = frames; i < padded; ++i) v[i - frames] += v[i];
    v.resize(score.loop ? frames : padded);
  };
  wrap(left), wrap(right), wrap(send);
  // The reverb runs over the loop twice, so that its tail from the end is already in the start.
  Reverb revL(rate, 0), revR(rate, 23);
  size_t n = left.size();
  // The first pass only fills the delay lines and its output is dropped. A piece that does not
  // loop skips it and starts from silence.
  for (int pass = score.loop ? 0 : 1; pass < 2; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      float wl = revL.step(send[i]), wr = revR.step(send[i]);
      if (pass == 1)
        left[i] += wl * static_cast<float>(score.reverb * 4),
            right[i] += wr * static_cast<float>(score.reverb * 4);
    }
  }
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = 2;
  pcm.samples.resize(n * 2);
  for (size_t i = 0; i < n; ++i) pcm.samples[2 * i] = left[i], pcm.samples[2 * i + 1] = right[i];
  if (!score.loop) {
    size_t fade = std::min<size_t>(n, rate / 2);
    // Counts back from the last frame, which gets a gain of 0, over half a second or the whole
    // piece if that is shorter.
    for (size_t i = 0; i < fade; ++i)
      for (int c = 0; c < 2; ++c) pcm.samples[(n - 1 - i) * 2 + c] *= static_cast<float>(i) / fade;
  }
  normalise(pcm, score.gain);
  return pcm;
}
