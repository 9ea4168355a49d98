/*
 * Covers the camera's visible rectangle at depth 0 with copies of one star tile. render finds the
 * first tile edges at or beyond the left and bottom of the view, then moves this single object
 * from tile to tile and draws it each time, so its position afterwards is merely that of the last
 * tile.
 */
#include "game/weapons/Starfield.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "engine/input/KivInput.h"
#include "engine/screen/Context.h"

namespace {

constexpr int kKeyF9 = 67, kKeyRightShift = 54;

// The first tile edge at or before the coordinate, one tile further out when it is negative.
float firstEdge(float at, float size) {
  // trunc rounds towards zero, which is inwards for negative values: with size 256, 300 gives 256,
  // while -300 gives -256 and needs the extra tile to reach -512.
  float whole = std::trunc(at / size);
  if (at < 0.0f) whole -= 1.0f;
  return whole * size;
}

}  // namespace

Starfield::Starfield(bool hyperspace) : bHyperspace(hyperspace ? 1 : 0) {
  setSkin(kiv->pResourceManager->get<Skin>(hyperspace ? "starfieldHyperspace:0" : "starfield:0"));
}

Starfield::~Starfield() = default;

void Starfield::render() {
  KivGraphics* g = kiv->pKivGraphics;
  if (bNoRender || g->bAlphaMaskPass) return;
  if (bHyperspace != 0 && SavedOptions::detailLevel() == 0) return;
  if ((colour >> 24) == 0) return;
  const Context* context = kiv->pCurrentContext;
  if (context == nullptr || context->pCamera == nullptr) return;
  const VisibleRect view = context->pCamera->getVisibleRect(0.0f);

  const KivInput* input = kiv->pKivInput;
  // F9 newly pressed with right Shift held paints the view black for that frame instead of drawing
  // stars.
  if (input->isKeyNewlyPressed(kKeyF9) && input->isKeyDown(kKeyRightShift)) {
    fillRect({view.left, view.top, view.right, view.bottom}, 0xFF000000);
    return;
  }
  // Both sizes must be above zero, as the loops below advance by them.
  const float w = skin->width, h = skin->height;
  const float x0 = firstEdge(view.left, w), y0 = firstEdge(view.bottom, h);
  for (float y = y0; y < view.top; y += h) {
    for (float x = x0; x < view.right; x += w) {
      setPosition(x, y, 0.0f);
      Renderable::render();
    }
  }
}
