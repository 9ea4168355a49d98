// The base of the wobbling beams of the continuous weapons: a strip of vertex pairs across the
// beam, one pair per joint, from the far end (joint 0) back to the start, on one frame of a
// texture repeated along the beam. The beam starts at its position and runs along +x.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class Quad;
class Texture;

class EffectBeam : public Renderable {
 public:
  struct Joint {
    float sag;        // rest offset across the beam
    float x;          // along the beam
    float u;          // texture coordinate
    float amplitude;  // of the wobble
    float phase;      // radians
    float frequency;  // radians per second
  };

  // The beam's length and bend as the weapon's beam changes, with the kind's own flag.
  virtual void setShape(float length, float bend, uint8_t flag) = 0;

  Quad* strip() const;
  // Half the height of pair i of n: the ends are a quarter of the frame high, the middle up to
  // (1 + width) / 2 of half the frame.
  float halfHeight(int i, int n, float width) const;
  // The strip's first frame, whose size, rows and texture coordinates it takes.
  Quad* frameOf() const;

 protected:
  // A strip of n joints on the texture, owned by the beam.
  void makeStrip(Texture* texture, int n);
  // The strip length wide and as high as the frame, anchored at its start; joint i of n at
  // length/2 - length i/(n-1) with its u running from the frame's u0 over as many frames as the
  // length holds. Returns the beam's width, (length / frame width - 1) / 2 + 1.
  float layOut(float length, Joint* joints, int n);
  // Pair i at centre (x, y) with its half height, both vertices at u; the caller uploads.
  void placePair(int i, float x, float y, float h, float u);
};
