// Building blocks of the synthesised sounds and instruments.
#pragma once

#include <cmath>
#include <cstdint>

constexpr double kTwoPi = 6.28318530717958647692;

// A small fixed-seed generator for noise (the same samples on every run).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  double white() {  // -1..1
    state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }
  double pink() {  // Paul Kellet's economy filter over white noise
    double w = white();
    b0_ = 0.99765 * b0_ + w * 0.0990460;
    b1_ = 0.96300 * b1_ + w * 0.2965164;
    b2_ = 0.57000 * b2_ + w * 1.0526913;
    return (b0_ + b1_ + b2_ + w * 0.1848) * 0.25;
  }

 private:
  uint32_t state_;
  double b0_ = 0, b1_ = 0, b2_ = 0;
};

// A state-variable filter (the trapezoidal form, stable at any cutoff): low, band and high
// outputs of one input.
class Svf {
 public:
  void step(double in, double cutoff, double q, double rate) {
    if (cutoff != cutoff_ || q != q_) {  // the tangent is dear: only when the cutoff moves
      cutoff_ = cutoff, q_ = q;
      double g = std::tan(3.14159265358979 * std::fmin(cutoff, rate * 0.45) / rate);
      k_ = 1 / std::fmax(q, 0.3);
      a1_ = 1 / (1 + g * (g + k_)), a2_ = g * a1_, a3_ = g * a2_;
    }
    double k = k_, a1 = a1_, a2 = a2_, a3 = a3_;
    double v3 = in - ic2_;
    double v1 = a1 * ic1_ + a2 * v3;
    double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    low_ = v2, band_ = v1, high_ = in - k * v1 - v2;
  }
  double low() const { return low_; }
  double band() const { return band_; }
  double high() const { return high_; }

 private:
  double ic1_ = 0, ic2_ = 0, low_ = 0, band_ = 0, high_ = 0;
  double cutoff_ = -1, q_ = -1, k_ = 0, a1_ = 0, a2_ = 0, a3_ = 0;
};

// Oscillator shapes over a phase in cycles (0..1).
inline double shapeSine(double ph) {
  return std::sin(kTwoPi * ph);
}
inline double shapeTri(double ph) {
  return 1 - 4 * std::fabs(ph - std::floor(ph + 0.5));
}
inline double shapeSaw(double ph) {
  return 2 * (ph - std::floor(ph + 0.5));
}
inline double shapePulse(double ph, double duty) {
  return ph - std::floor(ph) < duty ? 1 : -1;
}
