/*
 * Animates two stacked pictures from one clock. Each tick eases the spin rate, lets the wobble
 * fade and derives both scales from the same cosine, so shell and centre pulse together. The
 * centre takes the shell's position but not its turn.
 */
#include "game/cutscenes/PropZelmCore.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"

PropZelmCore::PropZelmCore() : spin(5, 1.0f, true, false) {
  setSkin(kiv->pResourceManager->get<Skin>("zelmWhite:0"));
  centre.setSkin(kiv->pResourceManager->get<Skin>("zelmZelm:0"));
  centre.setAngle(-kPi / 2.0f);
}

PropZelmCore::~PropZelmCore() = default;

void PropZelmCore::tick(double time, double dt) {
  spin.tick(time, dt);
  wobble = std::max(0.0f, wobble - static_cast<float>(dt) / 4.0f);
  const float c = wobble * static_cast<float>(std::cos(16.0 * time));
  const float a = 1.0f + 0.15f * c;
  const float b = 1.0f + 0.07f * c;
  // One axis is multiplied and the other divided by the same factor, which keeps the area: at c =
  // 1 the shell is 0.575 by about 0.435.
  const Vec3 shell{0.5f * a, 0.5f / a, 0.5f};
  const Vec3 turned{rotation.x, rotation.y, rotation.z + spin.value * static_cast<float>(dt)};
  set(nullptr, nullptr, &turned, &shell);
  const Vec3 inner{0.5f * b, 0.5f / b, 0.5f};
  centre.set(nullptr, &position, nullptr, &inner);
}

void PropZelmCore::render() {
  centre.render();
  Renderable::render();
}
