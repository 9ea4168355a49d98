/*
 * Drives a WebForm directly, without a multipart reader, and checks which posts it takes. A case
 * is a list of steps that are played onto a form: beginPart() opens a field, addData() appends to
 * it, refuse() ends the post from outside, and finish() gives the verdict. The form checks each
 * step against its rules, and its first refusal fixes the status and the text from then on. What
 * can be seen only at the end, an empty form or a missing field, is left to finish().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/webhost/WebForm.h"

namespace {

// The bounds are small so that short texts can reach them: 8 bytes for the title, 16 for the
// picture.
const std::vector<WebForm::Rule> kRules = {{"title", false, 8, true}, {"picture", true, 16, false}};

// One step of a post as the multipart reader hands it over.
struct Step {
  // A step of the last kind carries no text of its own; the loop that plays the steps supplies the
  // status and the reason.
  enum Kind { PART, DATA, REFUSE } kind;
  std::string a, b;  // the part's name and file name, or the data
};

// A part without a file name is text, one with a file name is a file; the form tells the kinds
// apart by this alone.
Step part(const std::string& name, const std::string& fileName = "") {
  return {Step::PART, name, fileName};
}
Step data(const std::string& bytes) {
  return {Step::DATA, bytes, ""};
}

struct Case {
  const char* what;
  std::vector<Step> steps;
  int status;  // 0: taken
  const char* reason;
};

// The bound holds for the sum of the chunks: 5 and 4 bytes make 9, past the 8 of the title, though
// neither chunk is too long. Control characters in a refused name become question marks, so the
// reply stays on one line. Where an unknown field is followed by an oversized title, the answer is
// still the 400 of the first and not a 413.
const Case kCases[] = {
    {"a text field and a file",
     {part("title"), data("Hi"), part("picture", "a.jpg"), data("\xff\xd8")},
     0,
     ""},
    {"the file is optional", {part("title"), data("Hi")}, 0, ""},
    {"a field may come in chunks up to its bound", {part("title"), data("1234"), data("5678")}, 0, ""},
    {"an empty form", {}, 400, "The form is empty."},
    {"a needed field missing", {part("picture", "a.jpg"), data("x")}, 400, "The field \"title\" is missing."},
    {"a field the form does not take",
     {part("title"), part("extra")},
     400,
     "The form has no field \"extra\"."},
    {"a field twice",
     {part("title"), data("a"), part("title"), data("b")},
     400,
     "The field \"title\" came twice."},
    {"text where a file belongs",
     {part("title"), part("picture")},
     400,
     "The field \"picture\" must be a file."},
    {"a file where text belongs", {part("title", "t.txt")}, 400, "The field \"title\" must be text."},
    {"a field past its bound",
     {part("title"), data("12345"), data("6789")},
     413,
     "The field \"title\" is larger than 8 bytes."},
    {"a name with control characters is quoted as printable text",
     {part("ti\r\ntle")},
     400,
     "The form has no field \"ti??tle\"."},
    {"a long name", {part(std::string(300, 'n'))}, 400, "A part's name is too long."},
    {"a long file name", {part("picture", std::string(300, 'f'))}, 400, "A part's name is too long."},
    {"the first refusal stands",
     {part("extra"), part("title"), data("123456789")},
     400,
     "The form has no field \"extra\"."},
    {"refused from outside",
     {part("title"), data("Hi"), {Step::REFUSE, "", ""}},
     408,
     "The request took too long."},
};

TEST(WebForm, TakesOnlyTheFieldsOfItsRulesOnceEachOfTheirKindAndWithinTheirBounds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WebForm form(kRules);
    std::string sent;
    for (const Step& s : c.steps) {
      // The results of the single steps are ignored on purpose: steps may follow a refusal, and
      // they must not change it.
      if (s.kind == Step::PART) form.beginPart(s.a, s.b);
      if (s.kind == Step::DATA) form.addData(s.a.data(), s.a.size());
      if (s.kind == Step::REFUSE) form.refuse(408, "The request took too long.");
    }
    const bool taken = form.finish();
    EXPECT_EQ(taken, c.status == 0);
    // finish() and isComplete() have to agree, since a caller may ask either once the post has
    // ended.
    EXPECT_EQ(form.isComplete(), c.status == 0);
    EXPECT_EQ(form.refusalStatus(), c.status);
    EXPECT_EQ(form.refusalText(), c.reason);
  }
}

// The data of a field is joined over its chunks and may hold zero bytes, which is why the lengths
// are given explicitly. A file name that looks like a path is no reason for a refusal; here it
// only makes the part a file.
TEST(WebForm, KeepsEachFieldWithItsKindAndEveryByte) {
  WebForm form(kRules);
  ASSERT_TRUE(form.beginPart("title", ""));
  ASSERT_TRUE(form.addData("Hel", 3));
  ASSERT_TRUE(form.addData("lo", 2));
  ASSERT_TRUE(form.beginPart("picture", "../../secret.jpg"));
  // The temporary string lives until the end of the full expression, so the pointer is good for
  // the duration of the call.
  ASSERT_TRUE(form.addData(std::string("\0\1\2", 3).data(), 3));
  ASSERT_TRUE(form.finish());
  ASSERT_EQ(form.getFields().size(), 2u);
  EXPECT_EQ(form.find("title")->data, "Hello");
  EXPECT_FALSE(form.find("title")->file);
  EXPECT_EQ(form.find("picture")->data, std::string("\0\1\2", 3));
  EXPECT_TRUE(form.find("picture")->file);
  // A field that did not come is a null pointer, not an empty field.
  EXPECT_EQ(form.find("other"), nullptr);
}

// The title would be taken on its own; after the refusal of the unknown field it is refused as
// well, and no field is left in the form.
TEST(WebForm, NothingIsTakenAfterARefusal) {
  WebForm form(kRules);
  EXPECT_FALSE(form.beginPart("extra", ""));
  EXPECT_FALSE(form.beginPart("title", ""));
  EXPECT_FALSE(form.addData("x", 1));
  EXPECT_FALSE(form.finish());
  EXPECT_TRUE(form.getFields().empty());
}

}  // namespace
