/*
 * Assembles the star from three frames of one texture. The constructor picks the frames, tick
 * moves and tints the loose part, and updateXform hands the star's world transform to all three
 * pictures, which therefore keep their own positions in the star's space.
 */
#include "game/cutscenes/PropZelmStar.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"

namespace {

constexpr int kFirstStageFrame = 2;

}  // namespace

PropZelmStar::PropZelmStar(int stageNumber) : partOffset(2, 2.0f, true), tint(2, 0.5f, true, false) {
  auto* frames = kiv->pResourceManager->get<Texture>("introZelmStar");
  // Frames 0 and 1 are the base and the part, so the stages start at 2: stage 3 uses frame 5 and
  // needs a texture of at least six.
  KIV_ASSERT(stageNumber >= 0 && stageNumber + kFirstStageFrame < frames->getSkinCount());
  partOffset.setValue({46.0f, 24.0f, 0.0f});
  base.setSkin(frames->getSkin(0));
  part.setSkin(frames->getSkin(1));
  stage.setSkin(frames->getSkin(stageNumber + kFirstStageFrame));
  part.setPosition(partOffset.value.x, partOffset.value.y, partOffset.value.z);
  updateXform();
}

PropZelmStar::~PropZelmStar() = default;

void PropZelmStar::tick(double time, double dt) {
  partOffset.tick(time, dt);
  part.setPosition(partOffset.value.x, partOffset.value.y, partOffset.value.z);
  tint.tick(time, dt);
  part.colour = lerpColor(0xFFFFFFFF, 0xFFFF00FF, tint.value);
}

void PropZelmStar::updateXform() {
  Renderable::updateXform();
  base.setPostXform(world);
  part.setPostXform(world);
  stage.setPostXform(world);
}

void PropZelmStar::render() {
  base.render();
  part.render();
  stage.render();
}
