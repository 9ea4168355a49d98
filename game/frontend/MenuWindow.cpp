/*
 * Draws a fixed-size frame with a caption inside its top edge; the size is set once, in the
 * constructor.
 */
#include "game/frontend/MenuWindow.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadFrame.h"

MenuWindow::MenuWindow(float x, float y, float z, const std::string& caption, float width, float height,
                       bool alternate)
    : caption(caption) {
  auto* frame = new QuadFrame(kiv->pResourceManager->get<Quad>(alternate ? "button:2" : "button:0"));
  frame->setMargins(25, 20, 25, 20);
  frame->setSize(width, height);
  // The frame is made for this window alone, so the window is marked as its owner; the Quad
  // beneath it belongs to the resource manager.
  bOwnsSkin = true;
  setSkin(frame);
  setPosition(x, y, z);
}

MenuWindow::~MenuWindow() = default;

void MenuWindow::render() {
  if (bNoRender) return;
  Renderable::render();
  // The caption's middle lies 30 below the top edge: a window 200 high at y 0 has it at 70.
  kiv->pResourceManager->get<FontQuad>("fontMedium")
      ->printAt(position.x, position.y + skin->height / 2 - 30, position.z, 0xFF0060C0,
                FontQuad::CENTRED | FontQuad::MIDDLE, caption);
}
