// The timed entries of a story scene, in seconds of the scene's own clock, tested in the order they
// were added every tick: a one-shot event runs in the one tick whose step passes its time (the
// clock of the tick before < T <= t), however large the step; a span runs in every tick with
// T1 <= t < T2 (or t <= T2 when it includes its end) with its progress (t - T1) / (T2 - T1); a
// per-tick entry runs in every tick. Several entries may run in one tick, in the order of the
// script; an entry added while the script runs is tested in the same tick.
#pragma once

#include <deque>
#include <functional>

class CutsceneScript {
 public:
  using Event = std::function<void()>;
  using Span = std::function<void(double progress)>;
  using Step = std::function<void(double t, double dt)>;

  // From the clock of the last run, not t - dt: the clock is a sum of steps, and t - dt need not
  // give the last value back, so an event could be missed or run twice.
  static bool fires(double at, double previous, double t) { return previous < at && at <= t; }
  static bool covers(double from, double to, double t, bool includesEnd) {
    return t >= from && (includesEnd ? t <= to : t < to);
  }
  static double progress(double from, double to, double t) { return (t - from) / (to - from); }

  CutsceneScript& at(double time, Event event);
  CutsceneScript& during(double from, double to, Span span);
  // The same, running in the tick that lands on its end too.
  CutsceneScript& through(double from, double to, Span span);
  CutsceneScript& everyTick(Step step);

  // The scene's clock after this tick's step, and the step.
  void run(double t, double dt);
  bool empty() const { return entries.empty(); }

 private:
  enum class Kind { kEvent, kSpan, kSpanWithEnd, kStep };
  struct Entry {
    Kind kind;
    double from, to;
    Event event;
    Span span;
    Step step;
  };
  // An event may add entries while the script runs: a deque keeps the running one in place.
  std::deque<Entry> entries;
  double previous = 0.0;  // the clock at the last run; a scene's starts at 0
};
