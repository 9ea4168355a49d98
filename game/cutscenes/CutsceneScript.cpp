/*
 * Stores timed callbacks in one list and plays them against a scene's clock. Each adding method
 * fills just the callback that its kind of entry calls, and returns the script so that calls can
 * be chained.
 */
#include "game/cutscenes/CutsceneScript.h"

#include <utility>

CutsceneScript& CutsceneScript::at(double time, Event event) {
  entries.push_back({Kind::kEvent, time, time, std::move(event), {}, {}});
  return *this;
}

CutsceneScript& CutsceneScript::during(double from, double to, Span span) {
  entries.push_back({Kind::kSpan, from, to, {}, std::move(span), {}});
  return *this;
}

CutsceneScript& CutsceneScript::through(double from, double to, Span span) {
  entries.push_back({Kind::kSpanWithEnd, from, to, {}, std::move(span), {}});
  return *this;
}

CutsceneScript& CutsceneScript::everyTick(Step step) {
  entries.push_back({Kind::kStep, 0.0, 0.0, {}, {}, std::move(step)});
  return *this;
}

void CutsceneScript::run(double t, double dt) {
  // Indexed, with the size read anew: adding to a deque invalidates iterators but not the
  // reference e.
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    switch (e.kind) {
      case Kind::kEvent:
        if (fires(e.from, previous, t)) e.event();
        break;
      case Kind::kSpan:
      case Kind::kSpanWithEnd:
        if (covers(e.from, e.to, t, e.kind == Kind::kSpanWithEnd)) e.span(progress(e.from, e.to, t));
        break;
      case Kind::kStep:
        e.step(t, dt);
        break;
    }
  }
  // Set after the loop, so a tick's events are all tested against the same interval. As it starts
  // at 0, an event at 0.0 does not fire: 0 < 0 fails.
  previous = t;
}
