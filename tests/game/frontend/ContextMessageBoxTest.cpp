// The message box's layout from its caption, text and OK button, and the box over the screen
// beneath it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/TimedText.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextMessageBox.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuWindow.h"
#include "support/FrontEnd.h"
#include "support/InputState.h"

namespace {

// Lays out message boxes from a table of cases and compares the window size and text positions
// with values worked out from the same fonts, so the expectations follow the font data. The fonts
// come from the resource manager, so a FrontEnd has to exist before either helper is called.
// Caption, text and hasOkButton are set before layout() builds the children, and only then can the
// box be pushed, as the last test does to close it with a key.
FontQuad* font(const char* name) {
  return kiv->pResourceManager->get<FontQuad>(name);
}

float widthIn(const char* name, const std::string& text) {
  return static_cast<float>(font(name)->measure(text, false).width);
}

}  // namespace

TEST(ContextMessageBox, TheLayoutFollowsTheLinesTheCaptionAndTheButton) {
  FrontEnd front;
  // The line step is cut to a whole unit but the caption step is not: a line height of 25 would
  // give 31 for a text line and 37.5 for a caption.
  const float step =
      static_cast<float>(static_cast<int>(static_cast<float>(font("fontMedium")->lineHeight) * 1.25f));
  const float captionStep = static_cast<float>(font("fontLarge")->lineHeight) * 1.5f;
  const std::string longCaption = "A caption far wider than the box would be";
  const std::string longLine = "A line of text that is wider than one hundred and ninety-two units";
  const struct {
    std::string caption, text;
    bool ok;
    // Bars split the text, so there is always one line more than there are bars; neighbouring or
    // trailing bars give empty lines. Percent signs stay plain text.
    std::vector<std::string> lines;
    float width, height;  // of the content; the window is 100 more each way
  } cases[] = {
      {"", "a||b", false, {"a", "", "b"}, 192, 3 * step},
      {"", "one", false, {"one"}, 192, step},
      {"", "", false, {""}, 192, step},
      {"", "a|", false, {"a", ""}, 192, 2 * step},
      {"", "50%s|%d", false, {"50%s", "%d"}, 192, 2 * step},
      {longCaption,
       "x",
       false,
       {"x"},
       std::max(192.0f, widthIn("fontLarge", longCaption)),
       captionStep + step},
      {"", longLine, false, {longLine}, widthIn("fontMedium", longLine), step},
      // Taller than wide: the box is squared.
      {"",
       "1|2|3|4|5|6|7|8|9",
       true,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       11 * step + 40,
       11 * step + 40},
  };
  // Were the caption narrower, the maximum would be 192 anyway and its case would prove nothing
  // about captions widening the box.
  ASSERT_GT(widthIn("fontLarge", longCaption), 192.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.caption + "\" / \"" + c.text + "\"");
    auto* box = new ContextMessageBox();
    // A position away from the origin shows that the texts are placed relative to the box.
    box->position = {10, 20, 0};
    box->caption = c.caption;
    box->text = c.text;
    box->hasOkButton = c.ok;
    box->layout();
    EXPECT_EQ(box->text, "");
    std::vector<MenuWindow*> window = childrenOf<MenuWindow>(*box);
    ASSERT_EQ(window.size(), 1u);
    EXPECT_FLOAT_EQ(window[0]->getSkin()->width, c.width + 100);
    EXPECT_FLOAT_EQ(window[0]->getSkin()->height, c.height + 100);
    std::vector<TimedText*> texts = childrenOf<TimedText>(*box);
    std::vector<std::string> lines;
    // The first line stands at the top of the content, below any caption. With a step of 31,
    // "a||b" is 93 high, so its lines stand at 66.5, 35.5 and 4.5.
    float y = 20 + c.height / 2 - (c.caption.empty() ? 0 : captionStep);
    for (TimedText* t : texts) {
      if (t->font == font("fontLarge")) {
        EXPECT_EQ(t->text, c.caption);
        continue;
      }
      lines.push_back(t->text);
      EXPECT_FLOAT_EQ(t->position.y, y) << t->text;
      EXPECT_FLOAT_EQ(t->position.x, 10);
      y -= step;
    }
    EXPECT_EQ(lines, c.lines);
    std::vector<MenuButtonClose*> ok = childrenOf<MenuButtonClose>(*box);
    ASSERT_EQ(ok.size(), c.ok ? 1u : 0u);
    if (c.ok) {
      // The loop has already moved y one step below the last line, so the button stands three
      // steps under that line.
      EXPECT_FLOAT_EQ(ok[0]->position.y, y - 2 * step);
      EXPECT_EQ(ok[0]->hotKey, ' ') << "the key bound to Fire, Space by default";
    }
    // This box was never pushed on the stack, so the test deletes it itself.
    delete box;
  }
}

// Fire closes the box and uncovers the screen it stood over, which is drawn beneath it each frame.
TEST(ContextMessageBox, FireClosesItAndTheScreenBeneathShowsThrough) {
  FrontEnd front;
  ProfileManager::running->add("Ann");
  front.skipToMainMenu();
  CountedScreen beneath;
  front.stack().push(&beneath);
  auto* box = new ContextMessageBox();
  box->text = "Hello";
  box->layout();
  front.stack().push(box);
  front.frame();
  global->pContextManager->renderFrame();
  EXPECT_EQ(beneath.renders, 1);
  pressKeys({57});
  front.frame();
  releaseInput();
  front.frame();
  EXPECT_EQ(front.top(), static_cast<Context*>(&beneath));
  // beneath is a local declared after front and is destroyed before it, so it has to leave the
  // stack here.
  beneath.bFinished = true;
  front.frame();
}
