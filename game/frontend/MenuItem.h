// The base of the menu widgets: a nine-slice frame with a caption beside, on or above it, a hover
// highlight that fades in and out at 4 per second, and the description line at the bottom of the
// screen while the pointer is on it. Items are children of a screen and work in its coordinates:
// each tick they test the current context's mapped pointer against their frame. Screens poll
// them (takeClicked) or bind them to the variables they change. A disabled item ignores clicks and
// keys and is drawn in its disabled colour; an item that is not drawn (bNoRender) is not hovered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/graphics/Renderable.h"

class FontQuad;
class Texture;

class MenuItem : public Renderable {
 public:
  // Where the caption goes.
  static constexpr int32_t CAPTION_LEFT = 4, CAPTION_CENTRE = 5, CAPTION_RIGHT = 6, CAPTION_ABOVE = 8;

  // The frame of the texture "editbox", 256 wide.
  MenuItem(float x, float y, float z, const std::string& caption, const std::string& description);
  ~MenuItem() override;

  void tick(double time, double dt) override;
  void render() override;

  // Returns the click (or value change) since the last call, and forgets it.
  bool takeClicked();
  // Both frames get margins 25, 0, 25, 0 and the size width by the frame texture's height.
  void setWidth(int32_t width);
  // The frame over the texture's skin 0, the hover frame over its skin 1; the width stays.
  void setFrame(Texture* texture);

  // The mapped pointer of the context being ticked or drawn; false while there is none.
  static bool currentMouse(Vec3* out);

  int32_t captionLocation = CAPTION_LEFT;
  bool bApplySettings = false;
  bool bDisabled = false;
  bool bShadow = true;
  bool bHovered = false;
  bool bForceHover = false;
  std::string caption;
  std::string disabledDescription;
  bool bClicked = false;
  double highlight = 0.0;
  uint32_t colourNormal = 0xFF80C0FF;
  uint32_t colourHover = 0xFFFFFFFF;
  uint32_t colourDisabled = 0xFF004080;
  std::string description;
  FontQuad* pFont;  // not owned
  Renderable hoverFrame;

 protected:
  // The frame's width and height.
  float frameWidth() const;
  float frameHeight() const;
  // A text in pFont at the item's world transform of (dx, dy): with the item's position, rotation
  // and scale. A shadow offset (0, shadowDy) other than 0 draws a copy in 0x40000000 first.
  void printOnItem(float dx, float dy, uint32_t flags, std::string_view text, uint32_t textColour,
                   float shadowDy);
  // The sound of every click and value change.
  static void playClick();
  // Global::applySettings when the apply flag is set.
  void applyIfAsked() const;

 private:
  Texture* frameTexture = nullptr;
};
