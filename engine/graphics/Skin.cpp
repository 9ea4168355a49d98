/*
 * Supplies the default behaviour of drawable geometry: a centred rectangle for hits and bounds, no
 * deformation, and an empty draw for derived skins to replace.
 */
#include "engine/graphics/Skin.h"

#include "engine/graphics/Renderable.h"

KIV_REGISTER_CLASS(Skin, KivBase, Plain, &RuntimeClass::make<Skin>);

using plat::math::Mat4;
using plat::math::Vec3;

Skin::Skin() = default;

Skin::~Skin() = default;

void Skin::applyOrigin(Mat4& matrix) {
  if (origin.x != 0.0f || origin.y != 0.0f)
    matrix = plat::math::multiply(matrix, plat::math::translation(-origin.x, -origin.y, -origin.z));
}

bool Skin::isPointInside(float x, float y, float) {
  // The left and bottom edges are inside, the right and top edges outside, so adjoining skins do
  // not both claim a shared edge.
  return -width / 2 <= x && x < width / 2 && -height / 2 <= y && y < height / 2;
}

Vec3 Skin::getExtent() {
  return {width / 2, height / 2, 0.0f};
}

void Skin::render(Renderable*) {}

Vec3 Skin::skin2local(const Vec3& point) {
  return point;
}

Vec3 Skin::local2skin(const Vec3& point) {
  return point;
}

void Skin::setAnchor(int32_t n) {
  static constexpr float kColumn[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  static constexpr float kRow[10] = {0, -1, -1, -1, 0, 0, 0, 1, 1, 1};
  if (n < 0 || n > 9) return;
  // For a 100 x 40 skin, 7 gives (-50, 20), placing its top left corner on the position.
  origin = {kColumn[n] * width / 2, kRow[n] * height / 2, 0.0f};
}

void Skin::renderAt(float x, float y, float z, uint32_t colour) {
  Renderable once;
  // Set before set(), whose update would otherwise compute bounds. bOwnsSkin stays false, so the
  // temporary does not delete this skin.
  once.bSkipVisibility = true;
  once.colour = colour;
  Vec3 position{x, y, z};
  once.set(this, &position, nullptr, nullptr);
  once.render();
}
