#include "game/cutscenes/PropSpaceship.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"

namespace {

constexpr float kTurn = 2.0f * kPi;
constexpr float kFlameLength = 16.0f;

}  // namespace

PropSpaceship::Frame PropSpaceship::frameFor(float h, int n) {
  // The turn added in single precision, as headings are kept: a heading a hair short of up lands
  // on the last frame. The remap in double: in single precision a ship facing straight down would
  // fall half a frame off its frame.
  constexpr double kQuarter = 1.5707963267948966, kFull = 6.283185307179586;
  const float a = h < kQuarter ? h + kTurn : h;
  const double t = std::clamp((a - kQuarter) / kFull, 0.0, 1.0);
  const auto i = static_cast<int>(t * (2 * n - 2));
  Frame f = i < n ? Frame{n - 1 - i, true} : Frame{i - (n - 1), false};
  f.index = std::clamp(f.index, 0, n - 1);
  return f;
}

PropSpaceship::PropSpaceship()
    : thrust(0, 4.0f, true, false), frames(kiv->pResourceManager->get<Texture>("spaceship360")) {
  thrust.setValue(1.0f);
}

PropSpaceship::~PropSpaceship() = default;

void PropSpaceship::tick(double time, double dt) {
  thrust.tick(time, dt);
  heading = wrapAngle(heading);

  const Frame f = frameFor(heading, frames->getSkinCount());
  const Vec3 bodyScale{f.mirrored ? -scale.x : scale.x, scale.y, scale.z};
  body.set(frames->getSkin(f.index), &position, &rotation, &bodyScale);

  const float sy = scale.y;
  const Vec3 behind{position.x - kFlameLength * sy * std::cos(heading),
                    position.y - 0.75f * kFlameLength * sy * std::sin(heading), position.z};
  const Vec3 along{0.0f, 0.0f, ExhaustSpaceship::rotationFor(heading)};
  exhaust.set(nullptr, &behind, &along, nullptr);
  exhaust.setThrust(kFlameLength * sy, sy * thrust.value);
  exhaust.tick(time, dt);
}

void PropSpaceship::render() {
  exhaust.render();
  body.render();
}
