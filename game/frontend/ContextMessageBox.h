// A box of a few lines over the screen beneath it, with an optional caption and an OK button that
// Fire or a click closes. The caller sets the position, caption and text (lines separated by "|"),
// calls layout once and pushes the box; it deletes itself when popped.
#pragma once

#include <string>

#include "engine/screen/Context.h"
#include "platform/Math.h"

class ContextMessageBox : public Context {
 public:
  ContextMessageBox();
  ~ContextMessageBox() override;

  // The "pop" sound the first time it shows.
  void onEnter(uint8_t argument) override;
  // The screen beneath first, then the box.
  void renderContents() override;

  // The window, the caption, one text per line and the OK button; empties the text.
  void layout();

  plat::math::Vec3 position{0.0f, 0.0f, 0.0f};
  std::string caption;
  std::string text;
  bool hasOkButton = true;
};
