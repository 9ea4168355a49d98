/*
 * Puts whole multipart bodies through a MultipartReader that fills a WebForm, and judges the
 * outcome by the form alone. part() and kEnd assemble a body, and readInPieces() replays it with a
 * new form and reader for each piece size, so that delimiters and headers are cut at many
 * different places. The order of calls is fixed: construct the form, then the reader on it, add()
 * the pieces, finish(), and only then look at the form. The last test needs no body and checks how
 * the boundary is taken from a Content-Type value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/webhost/MultipartReader.h"
#include "tools/webhost/WebForm.h"

namespace {

// A rule gives the field's name, whether it is a file, the most bytes it holds and whether it must
// come. The title is needed text of up to 64 bytes, which is why 65 bytes of it are refused below;
// the picture is an optional file.
const std::vector<WebForm::Rule> kRules = {{"title", false, 64, true}, {"picture", true, 4096, false}};
const std::string kBoundary = "XyZ-7d33";

// The line break before the dashes belongs to the delimiter, not to the data of the part before,
// so parts can be joined as they are. Without a file name the part is a text field.
std::string part(const std::string& name, const std::string& fileName, const std::string& data) {
  std::string p = "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"";
  if (!fileName.empty()) p += "; filename=\"" + fileName + "\"\r\nContent-Type: application/octet-stream";
  return p + "\r\n\r\n" + data;
}
const std::string kEnd = "\r\n--" + kBoundary + "--\r\n";

// The body read in pieces of every size from 1 to the whole: the same form each time.
void readInPieces(const std::string& body, const std::function<void(const WebForm&)>& check) {
  // The sizes go from 1 to 8 one by one and then double: a body of 100 bytes is read in pieces of
  // 1 to 8, 16, 32 and 64 bytes.
  for (size_t piece = 1; piece <= body.size(); piece = piece < 8 ? piece + 1 : piece * 2) {
    SCOPED_TRACE(piece);
    // A form keeps its fields and its first refusal, so one used for two sizes would carry the
    // first result into the second.
    WebForm form(kRules);
    MultipartReader reader(kBoundary, form);
    for (size_t at = 0; at < body.size(); at += piece)
      reader.add(body.data() + at, std::min(piece, body.size() - at));
    // That the closing delimiter is missing can be told only once no more bytes come, so the check
    // has to wait for this call.
    reader.finish();
    check(form);
  }
}

// The picture must come back byte for byte. It holds the delimiter short of its last character,
// and it ends in another partial one right before the real delimiter, so a reader that has matched
// some bytes in vain must give them back as data and begin matching again at the next line break.
TEST(MultipartReader, TakesTheFormInPiecesOfAnySize) {
  // A picture that holds what looks like the start of a delimiter, but is not one.
  const std::string picture = "\r\n--XyZ-7d3\r\n-\r\n--\r\r\n--XyZ-7d";
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"as the game sends it", part("title", "", "Hi") + part("picture", "a.jpg", picture) + kEnd},
      {"without the leading line break",
       part("title", "", "Hi").substr(2) + part("picture", "a.jpg", picture) + kEnd},
      {"a preamble and an epilogue",
       "preamble" + part("title", "", "Hi") + part("picture", "a.jpg", picture) + kEnd + "epilogue"},
      {"blanks after the boundary and a quoted name with an escape",
       "\r\n--" + kBoundary + "  \r\ncontent-disposition: form-data; name=title\r\n\r\nHi\r\n--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"a\\\"b.jpg\"\r\n\r\n" + picture +
           kEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    readInPieces(c.body, [&](const WebForm& form) {
      // A failed ASSERT leaves only this lambda, so the remaining piece sizes are still tried.
      ASSERT_TRUE(form.isComplete()) << form.refusalText();
      ASSERT_EQ(form.getFields().size(), 2u);
      EXPECT_EQ(form.find("title")->data, "Hi");
      EXPECT_FALSE(form.find("title")->file);
      EXPECT_EQ(form.find("picture")->data, picture);
      EXPECT_TRUE(form.find("picture")->file);
    });
  }
}

// A refusal must not depend on where the body was cut: status and text are the same at each piece
// size. The reader's own refusals and those of the form's rules arrive by the same way, through
// the form. A body of nothing but the closing delimiter is well formed, and it is the form that
// refuses it as empty.
TEST(MultipartReader, RefusesWhatIsNoFormOrPastItsBounds) {
  const struct {
    const char* what;
    std::string body;
    int status;
    const char* reason;
  } cases[] = {
      {"no delimiter at all", "garbage\r\n", 400, "The form is malformed."},
      {"no closing delimiter", part("title", "", "Hi"), 400, "The form is malformed."},
      {"a preamble past its bound", std::string(2000, 'p') + part("title", "", "Hi") + kEnd, 400,
       "The form is malformed."},
      {"a part without a name", "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data\r\n\r\nx" + kEnd,
       400, "A part has no name."},
      {"a part that is not form data",
       "\r\n--" + kBoundary + "\r\nContent-Disposition: attachment; name=\"title\"\r\n\r\nx" + kEnd, 400,
       "The form is malformed."},
      {"a header line without a colon", "\r\n--" + kBoundary + "\r\nnonsense\r\n\r\nx" + kEnd, 400,
       "The form is malformed."},
      {"an unclosed quote",
       "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"title\r\n\r\nx" + kEnd, 400,
       "The form is malformed."},
      {"a part header past its bound",
       "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\nX: " +
           std::string(1100, 'h') + "\r\n\r\nx" + kEnd,
       400, "A part's header is too long."},
      {"a delimiter followed by other bytes", part("title", "", "Hi") + "\r\n--" + kBoundary + "x\r\n", 400,
       "The form is malformed."},
      {"the form's own refusal", part("title", "", std::string(65, 't')) + kEnd, 413,
       "The field \"title\" is larger than 64 bytes."},
      {"only the closing delimiter", kEnd, 400, "The form is empty."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    readInPieces(c.body, [&](const WebForm& form) {
      EXPECT_FALSE(form.isComplete());
      EXPECT_EQ(form.refusalStatus(), c.status);
      EXPECT_EQ(form.refusalText(), c.reason);
    });
  }
}

// The type and the parameter's name are matched without regard to case, and a quoted boundary
// loses its quotes. A form type whose boundary is missing, empty, unclosed or holds a control
// character is told apart from a type that is no form at all.
TEST(MultipartReader, TakesTheBoundaryOfAFormTypeOnly) {
  const struct {
    const char* type;
    MultipartReader::Type kind;
    const char* boundary;
  } cases[] = {
      {"multipart/form-data; boundary=abc", MultipartReader::Type::FORM, "abc"},
      {"Multipart/Form-Data;boundary=\"a b:c\"", MultipartReader::Type::FORM, "a b:c"},
      {"multipart/form-data; charset=utf-8; BOUNDARY=x", MultipartReader::Type::FORM, "x"},
      {"application/x-www-form-urlencoded", MultipartReader::Type::NOT_A_FORM, ""},
      {"", MultipartReader::Type::NOT_A_FORM, ""},
      {"multipart/mixed; boundary=abc", MultipartReader::Type::NOT_A_FORM, ""},
      {"multipart/form-data", MultipartReader::Type::BAD_BOUNDARY, ""},
      {"multipart/form-data; boundary=", MultipartReader::Type::BAD_BOUNDARY, ""},
      {"multipart/form-data; boundary=\"unclosed", MultipartReader::Type::BAD_BOUNDARY, ""},
      {"multipart/form-data; boundary=a\x01z", MultipartReader::Type::BAD_BOUNDARY, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // A new string for each case: where no boundary is found it must still be empty, which a value
    // left by the case before would hide.
    std::string boundary;
    EXPECT_EQ(MultipartReader::typeOf(c.type, &boundary), c.kind);
    EXPECT_EQ(boundary, c.boundary);
  }
  std::string boundary;
  // The longest boundary taken has 70 characters; one more makes it a bad one.
  EXPECT_EQ(MultipartReader::typeOf("multipart/form-data; boundary=" + std::string(70, 'b'), &boundary),
            MultipartReader::Type::FORM);
  EXPECT_EQ(MultipartReader::typeOf("multipart/form-data; boundary=" + std::string(71, 'b'), &boundary),
            MultipartReader::Type::BAD_BOUNDARY);
}

}  // namespace
