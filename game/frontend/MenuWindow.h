// A framed panel behind a group of widgets, with its caption near its top edge: a nine-slice frame
// over the button texture's window skin, or over the plain button skin for the alternate look.
#pragma once

#include <string>

#include "engine/graphics/Renderable.h"

class MenuWindow : public Renderable {
 public:
  MenuWindow(float x, float y, float z, const std::string& caption, float width, float height,
             bool alternate);
  ~MenuWindow() override;

  // The frame, then the caption; no children.
  void render() override;

  std::string caption;
};
