/*
 * Lays out lines of text downwards from nextLineY and moves them all up together. Adding a line
 * puts one or more TimedText copies at the same height under pText and then lowers nextLineY, so
 * lines appear in the order they were added. Each tick moves every copy and derives its alpha from
 * its new height in the camera's view, then marks those far above the top for deletion.
 */
#include "game/frontend/ContextScroller.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/TimedText.h"
#include "game/frontend/Language.h"

namespace {

// Where lines fade: below the top and above the bottom, and how far past the top a line lives.
constexpr float kTopFade = 128.0f;
constexpr float kBottomFade = 160.0f;
constexpr float kBottomGap = 32.0f;
constexpr float kGoneAboveTop = 64.0f;

FontQuad* font(const char* name) {
  return kiv->pResourceManager->get<FontQuad>(name);
}

// With top 0 and bottom -600, a line at -32 gets 255 * 32 / 128 = 63.75 and one at -504 gets 255 *
// 64 / 128 = 127.5. It is invisible up to -568 and full from -440 to -128. The 128 in the lower
// fade is kBottomFade less kBottomGap, so a change to either must change it too, or the alpha
// jumps at the band's edge.
float lineAlpha(float y, float top, float bottom) {
  if (y > top - kTopFade) return std::clamp(255.0f * (top - y) / kTopFade, 0.0f, 255.0f);
  if (y < bottom + kBottomFade)
    return std::clamp(255.0f * (y - (bottom + kBottomGap)) / 128.0f, 0.0f, 255.0f);
  return 255.0f;
}

}  // namespace

ContextScroller::ContextScroller() : pText(new KivBase()) {
  bDeleteWhenPopped = true;
  const float halfHeight = static_cast<float>(kiv->pKivGraphics->fovHeight) / 2;
  pCamera->position.y = -halfHeight;
  pCamera->target.y = -halfHeight;
  pCamera->tick(0.0, 0.0);
  // For a view 600 high the first line starts at -268, with the screen's centre at -300.
  nextLineY = 32.0f - halfHeight;
  addLast(pText);
}

ContextScroller::~ContextScroller() = default;

void ContextScroller::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  const VisibleRect view = pCamera->getVisibleRect(0.0f);
  for (BasicLink* l = pText->pFirst; l != nullptr; l = l->pNext) {
    // The cast is unchecked, so pText may hold nothing but TimedText children.
    auto* line = static_cast<TimedText*>(l);
    const float dtf = static_cast<float>(dt);
    line->setPosition(line->position.x + velocity.x * dtf, line->position.y + velocity.y * dtf,
                      line->position.z + velocity.z * dtf);
    const auto alpha = static_cast<uint32_t>(lineAlpha(line->position.y, view.top, view.bottom));
    // Just the top byte is replaced, so the line keeps its own colour while it fades.
    line->colour = (line->colour & 0x00FFFFFF) | alpha << 24;
    line->bNoRender = alpha == 0;
    if (line->position.y > view.top + kGoneAboveTop) line->bDead = true;  // the next tick deletes it
  }
}

void ContextScroller::addText(const std::string& text) {
  FontQuad* large = font("fontLarge");
  // The three copies share one height and differ in depth; the two behind the white one also cast
  // shadows.
  const struct {
    float z;
    uint32_t colour;
  } copies[] = {{10.0f, 0xFFC0C0C0}, {5.0f, 0xFF808080}, {0.0f, 0xFFFFFFFF}};
  for (const auto& c : copies) {
    auto* line = new TimedText(0.0f, nextLineY, c.z, text, large, c.colour);
    line->bShadow = c.z != 0.0f;
    pText->addLast(line);
  }
  nextLineY -= static_cast<float>(large->lineHeight) * 1.15f;
}

// Adds one copy at the present height and leaves nextLineY alone, so addLine can stack two copies
// before it moves on.
void ContextScroller::addLinePart(const std::string& left, const std::string& right, float z,
                                  uint32_t colour) {
  FontQuad* medium = font("fontMedium");
  TimedText* line;
  if (left.empty() && right.empty()) {
    line = new TimedText(0.0f, nextLineY, z, "", medium, colour);
  } else if (!right.empty()) {
    // x = 0 falls in the middle of the six spaces. If the left text and three spaces measure 130,
    // the line starts at -130 and the right text begins three spaces past the centre.
    const float x = -static_cast<float>(medium->measure(left + "   ", false).width);
    line = new TimedText(x, nextLineY, z, left + "      " + right, medium, colour);
    // Makes x the left edge; the one-column branches keep the default flags and x = 0.
    line->printFlags = 0;
  } else {
    line = new TimedText(0.0f, nextLineY, z, left, medium, colour);
  }
  line->bShadow = false;
  pText->addLast(line);
}

void ContextScroller::addLine(const std::string& left, const std::string& right) {
  if (SavedOptions::detailLevel() > 0) addLinePart(left, right, 5.0f, 0xFF808080);
  addLinePart(left, right, 0.0f, 0xFFFFFFFF);
  // The step is 1.15 line heights, so a 20-unit font moves the next line down 23 units.
  nextLineY -= static_cast<float>(font("fontMedium")->lineHeight) * 1.15f;
}

void ContextScroller::addCredits() {
  const Language& l = Language::current();
  addText(l.get(121));
  // An id of 0 stands for a blank line here and is not looked up.
  for (int id : {123, 0, 124, 0}) addLine(id != 0 ? l.get(id) : "", "");
  // The two role labels stand left of the centre like the labelled lines below them.
  addLine(l.get(126), " ");
  // The single space counts as a right column, which selects the two-column branch of addLinePart.
  addLine(l.get(127), " ");
  addLine(l.get(128), l.get(129));
  addLine(l.get(130), l.get(131));
  addLine(l.get(132), "");
  // Label and value alternate: 133 with 134, up to 139 with 140.
  for (int id = 133; id < 141; id += 2) addLine(l.get(id), l.get(id + 1));
  for (int id = 141; id <= 183; ++id) addLine(l.get(id), "");
}
