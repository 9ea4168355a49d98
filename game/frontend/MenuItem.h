// A menu item: a caption and a description at a place on the screen, a frame of a width, and the
// flags that the screens set (dimmed and not clickable, hidden, apply the settings on a change).
// A click on its frame while it is shown and enabled marks it clicked until takeClicked. A plain
// item draws nothing of its own; the kinds of item draw their frame and caption.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/Renderable.h"

class MenuItem : public Renderable {
 public:
  static constexpr float HEIGHT = 32.0f;

  MenuItem(float x, float y, float z, const std::string& caption, const std::string& description);
  ~MenuItem() override;

  void tick(double time, double dt) override;

  void setWidth(float newWidth) { width = newWidth; }
  bool takeClicked();
  // Whether the point (logical pixels, origin at the centre) lies on the item's frame.
  bool isOver(float x, float y) const;
  // The item as the pointer finds it this frame: hovered, and clicked on a new press.
  void handlePointer(float x, float y, bool pressed);

  std::string caption;
  std::string description;
  int32_t captionLocation = 4;
  bool bApply = false;
  bool bDisabled = false;
  bool bHidden = false;
  bool bHovered = false;
  float width = 256.0f;

 protected:
  bool bClicked = false;
};
