#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/TimedText.h"
#include "game/frontend/AnimatedText.h"
#include "game/frontend/AnimatedTextChar.h"
#include "support/FakeClock.h"
#include "support/TestEngine.h"
#include "support/TestFont.h"

namespace {

std::vector<AnimatedTextChar*> charsOf(const AnimatedText& text) {
  std::vector<AnimatedTextChar*> chars;
  for (KivBase* c = text.firstChild(); c != nullptr; c = c->nextSibling())
    chars.push_back(static_cast<AnimatedTextChar*>(c));
  return chars;
}

class AnimatedTextTest : public ::testing::Test {
 protected:
  FakeClock clock;
  TestEngine engine;
  TestFont glyphs;
};

}  // namespace

// Characters start one after another over the first second, whatever the length: the last of 40
// at 39/40 s; each lasts the given seconds from its start, so with 3 s the last ends at 3.975 s.
TEST_F(AnimatedTextTest, ALongTextPopsInOverItsFirstSecondAndEachCharacterLastsItsTime) {
  AnimatedText line(glyphs.font.get(), 0, 0, 0, true);
  const std::string text(40, 'A');
  line.setText(text, 3.0);
  std::vector<AnimatedTextChar*> chars = charsOf(line);
  ASSERT_EQ(chars.size(), 40u);
  EXPECT_DOUBLE_EQ(chars[0]->start, 0.0);
  EXPECT_DOUBLE_EQ(chars[1]->start, 0.025);
  EXPECT_DOUBLE_EQ(chars[39]->start, 0.975);
  for (AnimatedTextChar* c : chars) EXPECT_DOUBLE_EQ(c->lifetime, 3.0);

  AnimatedTextChar* last = chars[39];
  auto runTo = [&line](double age) { line.tick(0.0, age - line.firstChild()->timeInState); };
  runTo(0.975);
  EXPECT_FLOAT_EQ(last->scale.x, 0.0f) << "not yet begun";
  runTo(1.0);
  EXPECT_GT(last->scale.x, 0.0f);
  runTo(3.97);
  EXPECT_EQ(line.pLast, last) << "the last is still there";
  runTo(3.98);
  EXPECT_EQ(line.firstChild(), nullptr) << "every character has ended";
  EXPECT_TRUE(line.bDead) << "and a text that may go then goes";
}

// A character springs up from its baseline to 1.414 times its size a sixth of a second after its
// start, settles at its size from a quarter second on, and fades out during its last quarter.
TEST_F(AnimatedTextTest, ACharacterOvershootsSettlesAndFadesCentredOnItsPlace) {
  AnimatedText line(glyphs.font.get(), 100, 20, 5, true);
  line.setText("AB", 2.0);  // B starts at 0.5 s
  std::vector<AnimatedTextChar*> chars = charsOf(line);
  ASSERT_EQ(chars.size(), 2u);
  AnimatedTextChar* b = chars[1];
  const float w = b->skin->width;
  const int widthA = glyphWidth('A'), widthB = glyphWidth('B');
  const float left = 100.0f - static_cast<float>((widthA + 1 + widthB) / 2);
  EXPECT_FLOAT_EQ(b->home.x, left + static_cast<float>(widthA + 1) + w / 2.0f);
  EXPECT_FLOAT_EQ(b->home.y, 20.0f);
  EXPECT_FLOAT_EQ(b->rise, static_cast<float>(glyphs.font->capHeight));
  struct Step {
    double age;
    float scale;
    uint32_t alpha;
  };
  for (const Step& s : {Step{0.5 + 1.0 / 6.0, 1.414f, 255}, Step{0.5 + 0.25, 1.0f, 255}, Step{1.5, 1.0f, 255},
                        Step{2.5 - 0.125, 1.0f, 191}, Step{2.45, 1.0f, 91}}) {
    line.tick(0.0, s.age - b->timeInState);
    EXPECT_NEAR(b->scale.x, s.scale, 1e-3) << s.age;
    EXPECT_FLOAT_EQ(b->scale.y, b->scale.x);
    EXPECT_EQ(b->colour >> 24, s.alpha) << s.age;
    EXPECT_NEAR(b->position.x, b->home.x - w / 2.0f * b->scale.x, 1e-4) << "centred on its place";
    EXPECT_NEAR(b->position.y, 20.0f + b->rise * b->scale.x, 1e-4) << "grown from its baseline";
    EXPECT_FLOAT_EQ(b->position.z, 5.0f);
  }
}

// A new text replaces the old at once; an empty one leaves nothing; an accented letter brings its
// accent, which pops in with it; the whole-line form is one fading text.
TEST_F(AnimatedTextTest, NewTextsReplaceTheOldAccentsComeAlongAndLinesFadeAsAWhole) {
  glyphs.font->setupCompositeChars();
  AnimatedText line(glyphs.font.get(), 0, 0, 0, true);
  line.bDeleteWhenEmpty = false;
  line.setText("ab", 1.0);
  line.setText("\xC9t", 1.0);  // E acute
  std::vector<AnimatedTextChar*> chars = charsOf(line);
  ASSERT_EQ(chars.size(), 3u) << "E, its accent and t";
  const FontCharData& e = glyphs.font->charData[0xC9];
  EXPECT_EQ(chars[0]->skin, e.pBaseQuad);
  EXPECT_EQ(chars[1]->skin, e.pAccentQuad);
  EXPECT_DOUBLE_EQ(chars[1]->start, chars[0]->start);
  EXPECT_FLOAT_EQ(chars[1]->home.y, static_cast<float>(e.accentY));
  EXPECT_DOUBLE_EQ(chars[2]->start, 0.5);
  line.setText("", 1.0);
  EXPECT_EQ(line.firstChild(), nullptr) << "the old text goes at once";
  line.tick(0.0, 0.1);
  EXPECT_FALSE(line.bDead) << "a line that is kept stays";

  AnimatedText whole(glyphs.font.get(), 10, 20, 0, false);
  whole.setText("Game Over!", 7.0);
  auto* text = dynamic_cast<TimedText*>(whole.firstChild());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->nextSibling(), nullptr);
  EXPECT_EQ(text->text, "Game Over!");
  EXPECT_DOUBLE_EQ(text->lifetime, 8.0);
  EXPECT_DOUBLE_EQ(text->fadeIn, 1.0);
  EXPECT_DOUBLE_EQ(text->fadeOut, 1.0);
  EXPECT_EQ(text->printFlags, 9u);
  EXPECT_FALSE(text->bShadow);
  EXPECT_FLOAT_EQ(text->position.x, 10.0f);
  EXPECT_FLOAT_EQ(text->position.y, 20.0f);
}
