// Lines of text that climb the screen at 20 units a second, fading in at the bottom and out at
// the top, each deleted once it is well past the top: the intro's story crawl and the credits. A
// title line is drawn three times at growing depths, so it stands out of the screen; with detail
// on, every line has a darker copy behind it.
#pragma once

#include <string>

#include "engine/screen/Context.h"
#include "platform/Math.h"

class ContextScroller : public Context {
 public:
  // The camera looks at y = -fovHeight/2, so at depth 0 the screen shows y from -fovHeight (its
  // bottom) to 0; the first line stands 32 units above the screen's centre.
  ContextScroller();
  ~ContextScroller() override;

  // Children first; then every line moves and takes the alpha of where it now stands.
  void tickContents(double time, double dt) override;

  // A title line in the large font.
  void addText(const std::string& text);
  // A line of the medium font: the left column alone is centred; with a right column the gap
  // between the two columns straddles the centre.
  void addLine(const std::string& left, const std::string& right);
  void addLinePart(const std::string& left, const std::string& right, float z, uint32_t colour);
  void addCredits();

  KivBase* pText;  // a child; its children are the lines
  plat::math::Vec3 velocity{0.0f, 20.0f, 0.0f};
  float nextLineY;
};
