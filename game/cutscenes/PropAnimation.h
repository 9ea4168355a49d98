// What the story props share in animating their frames: a draw of the run-time library's
// generator in [0, 1), a phase in [0, 1) that cycles, and the frame a phase shows.
#pragma once

class Skin;
class Texture;

namespace propanim {

// rand() / 32768.
float random01();
// (phase + step) modulo 1.0.
float advance(float phase, double step);
// 2 x (phase below 0.5 ? phase : 1 - phase): up through the frames and back once a cycle.
float forthAndBack(float phase);
// Frame int((n - 1) x position) of the texture's n frames, for a position in [0, 1].
Skin* frameAt(const Texture* frames, float position);

}  // namespace propanim
