/*
 * Keeps two nine-slice frames the same size, one for the resting look and one for the hover look.
 * Each tick turns the pointer test into bHovered, moves highlight towards 1 or 0, and derives
 * colour from it. Drawing then uses these values for the shadow, the frames, the description line
 * and the caption. A widget built on this class runs the base tick first, so that bHovered is
 * current when it looks at input, and the base render first, so that its own text lands on top of
 * the frame.
 */
#include "game/frontend/MenuItem.h"

#include <algorithm>

#include "engine/audio/Sound.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadFrame.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "game/core/GameGlobal.h"

namespace {

constexpr uint32_t kShadowColour = 0x40000000;

// A nine-slice frame is cut from a Quad, so the assertion catches a texture whose skin at this
// index is of another kind.
Quad* frameSource(Texture* texture, int32_t index) {
  auto* quad = dynamic_cast<Quad*>(texture->getSkin(index));
  KIV_ASSERT_AS(quad != nullptr, "quad!=NULL");
  return quad;
}

// A frame of the renderable's own, replacing (and freeing) the one it owned before.
void giveFrame(Renderable& r, QuadFrame* frame) {
  // The old skin is noted before setSkin replaces it and freed last, so the renderable never
  // points at a deleted frame. A skin it did not own is left alone.
  Skin* old = r.bOwnsSkin ? r.skin : nullptr;
  r.setSkin(frame);
  r.bOwnsSkin = true;
  delete old;
}

}  // namespace

MenuItem::MenuItem(float x, float y, float z, const std::string& caption, const std::string& description)
    : caption(caption), description(description), pFont(kiv->pResourceManager->get<FontQuad>("fontMedium")) {
  bHasInvXform = true;  // the hover test maps the pointer into the frame
  setPosition(x, y, z);
  hoverFrame.setPosition(x, y, z);
  // setFrame has to precede setWidth, which reads frameTexture and casts both skins. On this first
  // call there is no earlier width to restore, so the 256 below gives both frames their size.
  setFrame(kiv->pResourceManager->get<Texture>("editbox"));
  setWidth(256);
}

MenuItem::~MenuItem() = default;

bool MenuItem::currentMouse(Vec3* out) {
  const Context* context = kiv->pCurrentContext;
  // The output stays untouched here, so callers must check the result before reading the vector.
  if (context == nullptr) return false;
  *out = {context->mousePos[0], context->mousePos[1], context->mousePos[2]};
  return true;
}

void MenuItem::tick(double time, double dt) {
  KivBase::tick(time, dt);
  Vec3 mouse;
  // The order of the tests matters: a forced hover needs no pointer, and mouse is read only after
  // currentMouse has filled it.
  bHovered = bForceHover || (!bNoRender && currentMouse(&mouse) && isPointInside(mouse));
  // A full fade takes a quarter of a second. With highlight 0.9 and dt 0.05 the sum is 1.1, which
  // the clamp brings back to exactly 1.0.
  highlight = std::clamp(highlight + (bHovered ? dt * 4 : -dt * 4), 0.0, 1.0);
  colour = bDisabled ? colourDisabled : lerpColor(colourNormal, colourHover, static_cast<float>(highlight));
}

void MenuItem::render() {
  if (bNoRender) return;
  if (bShadow && !kiv->pKivGraphics->bBrokenAlphaOp && SavedOptions::detailLevel() >= 1) {
    Renderable shadow;
    shadow.colour = kShadowColour;
    const Vec3 below{position.x, position.y - 4, position.z};
    // The shadow borrows the item's skin, rotation and scale, so it has the same outline, drawn 4
    // units lower and before the item so that it lies beneath.
    shadow.set(skin, &below, &rotation, &scale);
    shadow.render();
  }
  Renderable::render();
  if (!bDisabled && highlight > 0) {
    // Only the alpha byte changes and the RGB part is kept: highlight 0.5 gives 127, so the top
    // byte becomes 0x7F.
    hoverFrame.colour = (hoverFrame.colour & 0x00FFFFFF) | static_cast<uint32_t>(255 * highlight) << 24;
    hoverFrame.set(nullptr, &position, &rotation, &scale);
    hoverFrame.render();
  }
  if (bHovered) {
    auto* small = kiv->pResourceManager->get<FontQuad>("fontSmall");
    // The origin is the middle of the field, so this is 4 units above its lower edge: -296 for a
    // height of 600.
    const float y = 4 - static_cast<float>(kiv->pKivGraphics->fovHeight) / 2;
    const uint32_t flags = FontQuad::CENTRED | FontQuad::BOTTOM;
    if (bDisabled)
      small->printAt(0, y, 0, 0xFFFFFFFF, flags, disabledDescription);
    else
      small->printShadowedAt(0, y, 0, 0xFFFFFFFF, flags, description, 0, -1, 0, 0xFF000000);
  }
  const float w = frameWidth(), h = frameHeight();
  // A disabled item's caption gets offset 0, which printOnItem takes as no shadow.
  const float shadowDy = bShadow && !bDisabled ? -4.0f : 0.0f;
  switch (captionLocation) {
    case CAPTION_LEFT:
      // A caption beside the frame keeps a gap of 5: at width 256 this one ends at -133.
      printOnItem(-w / 2 - 5, 0, FontQuad::RIGHT_ALIGNED | FontQuad::MIDDLE, caption, colour, shadowDy);
      break;
    case CAPTION_CENTRE:
      printOnItem(0, 0, FontQuad::CENTRED | FontQuad::MIDDLE, caption, colour, shadowDy);
      break;
    case CAPTION_RIGHT:
      printOnItem(w / 2 + 5, 0, FontQuad::MIDDLE, caption, colour, shadowDy);
      break;
    case CAPTION_ABOVE:
      printOnItem(0, h / 2 + 5, FontQuad::CENTRED | FontQuad::BOTTOM, caption, colour, shadowDy);
      break;
    default:
      KIV_AT_LINE(126, KIV_ERROR("Invalid caption location."));
  }
}

void MenuItem::printOnItem(float dx, float dy, uint32_t flags, std::string_view text, uint32_t textColour,
                           float shadowDy) {
  Renderable label;
  label.colour = textColour;
  // The item's world transform is applied after the label's own offset, so the text turns and
  // scales with the item.
  label.setPostXform(world);
  label.setPosition(dx, dy, 0);
  if (shadowDy != 0)
    pFont->printShadowed(&label, flags, text, 0, shadowDy, 0, kShadowColour);
  else
    pFont->print(&label, flags, text);
}

// Reading clears the flag, so of two callers polling the same item only the first sees the click.
bool MenuItem::takeClicked() {
  const bool clicked = bClicked;
  bClicked = false;
  return clicked;
}

void MenuItem::setWidth(int32_t width) {
  // The image's height: the device's texture may be taller than the picture.
  const float height = static_cast<float>(frameTexture->requestedHeight);
  for (Renderable* r : {static_cast<Renderable*>(this), &hoverFrame}) {
    // The cast is unchecked and relies on setFrame having given both renderables a QuadFrame.
    auto* frame = static_cast<QuadFrame*>(r->skin);
    frame->setMargins(25, 0, 25, 0);
    frame->setSize(static_cast<float>(width), height);
    r->updateXform();
  }
}

void MenuItem::setFrame(Texture* texture) {
  const bool hadFrame = frameTexture != nullptr;
  // The width is read before giveFrame deletes the frame that holds it. The last line applies it
  // to the new pair, whose height then comes from the new texture.
  const auto width = static_cast<int32_t>(frameWidth());
  frameTexture = texture;
  auto* frame = new QuadFrame(frameSource(texture, 0));
  frame->setMargins(25, 0, 25, 0);
  giveFrame(*this, frame);
  auto* hover = new QuadFrame(frameSource(texture, 1));
  hover->setMargins(25, 0, 25, 0);
  giveFrame(hoverFrame, hover);
  if (hadFrame) setWidth(width);
}

float MenuItem::frameWidth() const {
  // The skin is still null when the constructor first calls setFrame, hence the 0.
  return skin != nullptr ? skin->width : 0.0f;
}

float MenuItem::frameHeight() const {
  return skin != nullptr ? skin->height : 0.0f;
}

void MenuItem::playClick() {
  kiv->pResourceManager->get<Sound>("mouseClick")->play();
}

void MenuItem::applyIfAsked() const {
  if (bApplySettings && GameGlobal::running != nullptr) GameGlobal::running->applySettings();
}
