/*
 * Copies the graphics device's sizes into a plain struct and hands window points to its drawing
 * object for conversion.
 */
#include "engine/core/DisplayField.h"

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "platform/Gfx.h"

DisplayField displayField() {
  DisplayField d;
  const KivGraphics* g = kiv != nullptr ? kiv->pKivGraphics : nullptr;
  // A device whose widths are not yet set counts as none, and the defaults are returned.
  if (g == nullptr || g->fovWidth <= 0 || g->screenWidth <= 0) return d;
  d.fovWidth = static_cast<float>(g->fovWidth);
  d.fovHeight = static_cast<float>(g->fovHeight);
  d.screenWidth = static_cast<float>(g->screenWidth);
  d.screenHeight = static_cast<float>(g->screenHeight);
  d.fullScreen = g->bFullScreen;
  return d;
}

void windowToBackBuffer(int* x, int* y) {
  const KivGraphics* g = kiv != nullptr ? kiv->pKivGraphics : nullptr;
  // Without a drawing object the point stays as it was.
  if (g == nullptr || !g->dxDraw) return;
  int32_t bx = *x, by = *y;
  g->dxDraw->windowToBackBuffer(&bx, &by);
  *x = bx;
  *y = by;
}
