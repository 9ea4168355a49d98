// The lines of a web host's reply that the screens show: up to the bound as they came, then one
// line that counts the rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/screen/MessageViewer.h"
#include "game/frontend/UploadOutcome.h"
#include "support/NumberedLines.h"
#include "support/TestEngine.h"

namespace {

using Lines = std::vector<std::string>;

}  // namespace

TEST(UploadOutcome, AReplyIsShownUpToTheBoundAndTheRestCounted) {
  TestEngine engine;
  struct Case {
    Lines reply;
    Lines shown;
  };
  const Lines ten = numberedLines(10);
  Lines tenAndOne = ten;
  tenAndOne.push_back("(1 more line not shown)");
  Lines manyEmpty(65536, "");
  Lines tenEmpty(10, "");
  tenEmpty.push_back("(65,526 more lines not shown)");
  const Case cases[] = {
      {{}, {}},
      {{"Thank you."}, {"Thank you."}},
      {ten, ten},
      {numberedLines(11), tenAndOne},
      {manyEmpty, tenEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.size());
    MessageViewer messages;
    messages.maxLines = 100;  // every line added stays to be looked at
    UploadOutcome::showReply(c.reply, messages);
    EXPECT_EQ(Lines(messages.getLines().begin(), messages.getLines().end()), c.shown);
  }
}
