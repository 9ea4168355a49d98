/*
 * Turns a renderable's placement into a world matrix and a bounding circle, then uses these to
 * cull, draw and hit-test its skin. The setters store a value and run updateXform, which computes
 * the matrix first and the bounds from it; code that writes a field directly must call updateXform
 * itself. Drawing decides visibility, sets the blend states and world matrix, and hands over to
 * the skin. With bSkipVisibility set there are no maintained bounds, so culling is bypassed and
 * the circle tests assert.
 */
#include "engine/graphics/Renderable.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/screen/Context.h"

KIV_REGISTER_CLASS(Renderable, KivBase, Plain, &RuntimeClass::make<Renderable>);

namespace gfx = plat::gfx;
using plat::math::Mat4;
using plat::math::Vec3;

namespace {

float distanceSquared(const Vec3& a, const Vec3& b) {
  Vec3 d = a - b;
  return plat::math::dot(d, d);
}

}  // namespace

Renderable::Renderable() = default;

Renderable::~Renderable() {
  // Skins can be shared between renderables, so one is deleted here only when this object is
  // marked as its owner.
  if (bOwnsSkin) delete skin;
}

void Renderable::updateXform() {
  ++kiv->visualUpdates;
  calcXform();
  calcBounds();
}

void Renderable::calcXform() {
  Mat4 m = preXform;
  // The origin shift comes before scale and rotation, so both act around the anchor point.
  if (skin != nullptr) skin->applyOrigin(m);
  applyLocalXform(m);
  world = plat::math::multiply(m, postXform);
  // The inverse is computed only here, so bHasInvXform has to be set before the update whose
  // inverse is wanted.
  if (bHasInvXform && !plat::math::inverse(world, &invWorld)) KIV_ERROR("Matrix inversion failed.");
}

void Renderable::applyLocalXform(Mat4& m) {
  using namespace plat::math;
  // scale acts along the skin's own axes and postScale along the axes after rotation. After a
  // quarter turn, a point at (10, 0) ends 20 from the centre with scale.x = 2, but stays at 10
  // with postScale.x = 2.
  if (!(scale == Vec3{1, 1, 1})) m = multiply(m, scaling(scale.x, scale.y, scale.z));
  if (!(rotation == Vec3{0, 0, 0})) m = multiply(m, rotationYawPitchRoll(rotation.y, rotation.x, rotation.z));
  if (!(postScale == Vec3{1, 1, 1})) m = multiply(m, scaling(postScale.x, postScale.y, postScale.z));
  // With row vectors the translation sits in row 3, so adding to it equals multiplying by a
  // translation matrix while preXform is affine.
  m.m[3][0] += position.x;
  m.m[3][1] += position.y;
  m.m[3][2] += position.z;
}

void Renderable::calcBounds() {
  if (bSkipVisibility) return;
  // The skin is centred on (0, 0), so the circle's centre is the image of that point, not the
  // anchor. An unscaled 60 x 80 skin has its extent at (30, 40) and a radius of 50. Without a skin
  // the radius keeps its previous value.
  boundsCentre = plat::math::transformCoord(Vec3{0, 0, 0}, world);
  if (skin != nullptr) {
    Vec3 corner = plat::math::transformCoord(skin->getExtent(), world);
    boundsRadius = std::sqrt(distanceSquared(corner, boundsCentre));
  }
}

void Renderable::updateVisibility() {
  if (bSkipVisibility) {
    bVisible = true;
    return;
  }
  Context* context = kiv->pCurrentContext;
  // Without a camera there is nothing to cull against, so the object counts as visible.
  if (context == nullptr || context->pCamera == nullptr) {
    bVisible = true;
    return;
  }
  VisibleRect r = context->pCamera->getVisibleRect(boundsCentre.z);
  const float rad = boundsRadius;
  // Tests the square around the circle, with y up so top is the larger value. A square that just
  // touches the edge still counts as visible.
  bVisible = !(boundsCentre.x + rad < r.left || boundsCentre.x - rad > r.right ||
               boundsCentre.y - rad > r.top || boundsCentre.y + rad < r.bottom);
}

void Renderable::applyRenderStates() {
  KivGraphics* g = kiv->pKivGraphics;
  // During the alpha mask pass the stage states already set are left alone.
  if (g->bAlphaMaskPass) return;
  // Multiplying by full white or full alpha changes nothing, so those stages just pass their first
  // argument. For 0x80FFFFFF the colour is passed through and only alpha is modulated.
  const bool opaqueWhite = (colour & 0x00FFFFFF) == 0x00FFFFFF;
  const bool opaque = (colour >> 24) == 0xFF;
  g->dxDevice->setTextureStageState(0, gfx::StageState::ColorOp,
                                    opaqueWhite ? gfx::top::SelectArg1 : gfx::top::Modulate);
  g->dxDevice->setTextureStageState(0, gfx::StageState::AlphaOp,
                                    opaque ? gfx::top::SelectArg1 : gfx::top::Modulate);
}

void Renderable::render() {
  // Returns before the counters, so objects switched off this way do not appear in the rendered
  // count.
  if (bNoRender) return;
  updateVisibility();
  ++kiv->renderablesRendered;
  if (!bVisible) return;
  ++kiv->renderablesVisible;
  applyRenderStates();
  gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->setTransform(gfx::TransformType::World, world);
  if (skin != nullptr) skin->render(this);
  if (bSkipVisibility) return;
  // Alpha is shifted down before halving so that no bit spills into red: 0xFF becomes 0x7F.
  const uint32_t halfAlpha = ((colour >> 24) / 2) << 24;
  // The first circle shows the collision radius and the second the culling radius. They come after
  // the skin because drawing them replaces the world transform.
  if (kiv->debugLevel & 0x10) drawDebugCircle(boundsRadius * radiusScale, halfAlpha | 0x00FF0000, 1, false);
  if (kiv->debugLevel & 0x20) drawDebugCircle(boundsRadius, halfAlpha | (colour & 0x00FFFFFF), 0, true);
}

// 64 vertices around the circle as a line list (32 dashes), and optionally a cross at the position.
void Renderable::drawDebugCircle(float radius, uint32_t circleColour, int firstStep, bool cross) {
  VertexBuffer vb(cross ? 68 : 64);
  for (int i = 0; i < 64; ++i) {
    // 64 steps of 0.098125 make 6.28, one full turn. A line list joins vertices in twos, so every
    // other step is a gap, and a firstStep of 1 puts the dashes of one circle into the gaps of the
    // other.
    float a = static_cast<float>(firstStep + i) * 0.098125f;
    vb.vertices[i] = {boundsCentre.x + std::cos(a) * radius,
                      boundsCentre.y + std::sin(a) * radius,
                      position.z,
                      circleColour,
                      0.0f,
                      0.0f};
  }
  if (cross) {
    const float x = position.x, y = position.y, z = position.z;
    const uint32_t c = 0x80FFFFFF;
    vb.vertices[64] = {x - 3, y - 3, z, c, 0, 0};
    vb.vertices[65] = {x + 3, y + 3, z, c, 0, 0};
    vb.vertices[66] = {x - 3, y + 3, z, c, 0, 0};
    vb.vertices[67] = {x + 3, y - 3, z, c, 0, 0};
  }
  vb.upload();
  // The vertices are already in world coordinates, so the object's own matrix must not apply.
  kiv->pKivGraphics->dxDevice->setTransform(gfx::TransformType::World, plat::math::identity());
  vb.draw(nullptr, gfx::prim::LineList, 0, -1);
}

bool Renderable::isPointInside(const Vec3& p) {
  if (skin == nullptr) return false;
  // Needs bHasInvXform. Testing in skin space takes rotation and scale into account, unlike the
  // circle tests.
  Vec3 local = world2local(p);
  return skin->isPointInside(local.x, local.y, local.z);
}

bool Renderable::isPointInsideBounds(const Vec3& p) {
  KIV_ASSERT_AS(!bSkipVisibility, "!bSkipVisibility");
  return distanceSquared(p, boundsCentre) < boundsRadius * boundsRadius;
}

bool Renderable::collide(Renderable* other) {
  KIV_ASSERT_AS(!bSkipVisibility && !other->bSkipVisibility, "!bSkipVisibility && !other->bSkipVisibility");
  ++kiv->collisionTests;
  // radiusScale tunes collisions without affecting culling: radii 50 and 30, both scaled by 0.5,
  // give a reach of 40. Circles that just touch collide.
  float reach = boundsRadius * radiusScale + other->boundsRadius * other->radiusScale;
  return distanceSquared(boundsCentre, other->boundsCentre) <= reach * reach;
}

Vec3 Renderable::local2world(const Vec3& p) {
  if (skin == nullptr) return p;
  return plat::math::transformCoord(skin->skin2local(p), world);
}

Vec3 Renderable::world2local(const Vec3& p) {
  KIV_ASSERT_AS(bHasInvXform, "bHasInvXform");
  if (skin == nullptr) return p;
  // Undoes local2world in reverse order: first the world matrix, then the skin's own deformation
  // such as a bend.
  return skin->local2skin(plat::math::transformCoord(p, invWorld));
}

void Renderable::setSkin(Skin* newSkin) {
  // Setting the same skin again does nothing, so after its size or origin changes updateXform must
  // be called to refresh the matrix and bounds.
  if (newSkin == skin) return;
  skin = newSkin;
  updateXform();
}

Skin* Renderable::getSkin() {
  return skin;
}

void Renderable::deleteSkin() {
  // Deletes the skin whatever bOwnsSkin says; clearing the pointer keeps the destructor from
  // deleting it again.
  delete skin;
  skin = nullptr;
}

void Renderable::setPosition(float x, float y, float z) {
  position = {x, y, z};
  updateXform();
}

const Vec3& Renderable::getPosition() {
  return position;
}

void Renderable::setRotation(float x, float y, float z) {
  rotation = {x, y, z};
  updateXform();
}

const Vec3& Renderable::getRotation() {
  return rotation;
}

void Renderable::setAngle(float angle) {
  rotation.z = angle;
  updateXform();
}

float Renderable::getAngle() {
  return rotation.z;
}

void Renderable::setScale(float x, float y, float z) {
  scale = {x, y, z};
  updateXform();
}

const Vec3& Renderable::getScale() {
  return scale;
}

void Renderable::setScaleXY(float s) {
  scale.x = scale.y = s;
  updateXform();
}

void Renderable::setPostScale(float x, float y, float z) {
  postScale = {x, y, z};
  updateXform();
}

const Vec3& Renderable::getPostScale() {
  return postScale;
}

void Renderable::setPostScaleXY(float s) {
  postScale.x = postScale.y = s;
  updateXform();
}

void Renderable::setPreXform(const Mat4& matrix) {
  preXform = matrix;
  updateXform();
}

void Renderable::setPostXform(const Mat4& matrix) {
  postXform = matrix;
  updateXform();
}

void Renderable::set(Skin* newSkin, const Vec3* newPosition, const Vec3* newRotation, const Vec3* newScale) {
  // A null skin means no change, so this call cannot remove one.
  if (newSkin != nullptr) skin = newSkin;
  if (newPosition != nullptr) position = *newPosition;
  if (newRotation != nullptr) rotation = *newRotation;
  if (newScale != nullptr) scale = *newScale;
  updateXform();
}
