/*
 * Turns the end of an HTTP request into lines in a message list and a changed button. A screen
 * calls show repeatedly until the returned status is an end, and release when it drops the
 * request.
 */
#include "game/frontend/UploadOutcome.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/net/HTTPfile.h"
#include "engine/screen/MessageViewer.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"

namespace {

constexpr int kFinishText = 12;

}  // namespace

int UploadOutcome::show(HTTPfile& request, MessageViewer& messages, MenuButton& button) {
  const int status = request.getStatus();
  // On failure the button is not touched. Any status other than failed or succeeded changes
  // nothing and is just returned.
  if (status == HTTPfile::STATUS_FAILED) {
    showFailure(request, messages);
  } else if (status == HTTPfile::STATUS_SUCCEEDED) {
    messages.addMessage("Connected.");
    showReply(request.getResponseLines(), messages);
    messages.addMessage("Done.");
    button.caption = Language::current().get(kFinishText);
    button.bDisabled = false;
  }
  return status;
}

void UploadOutcome::release(HTTPfile*& request) {
  // Its worker may still write into it: only the request list may delete it then.
  HTTPfile::abandon(request);
  // The caller's own pointer is cleared through the reference, so it cannot poll the request
  // again.
  request = nullptr;
}

void UploadOutcome::showFailure(const HTTPfile& request, MessageViewer& messages) {
  messages.addMessage(request.getErrorText());
  messages.addMessage("Please check your internet connection and try again.");
  messages.addMessage("Failed.");
}

void UploadOutcome::showReply(const std::vector<std::string>& lines, MessageViewer& messages) {
  // With a limit of 10, a reply of 13 lines shows ten and then "(3 more lines not shown)"; one of
  // 10 lines or fewer shows no count.
  const size_t shown = std::min(lines.size(), MAX_REPLY_LINES);
  for (size_t i = 0; i < shown; ++i) messages.addMessage(lines[i]);
  if (shown == lines.size()) return;
  const auto rest = static_cast<int64_t>(lines.size() - shown);
  messages.addMessage(Kiv::format("(%s more %s not shown)", Language::current().formatInteger(rest).c_str(),
                                  rest == 1 ? "line" : "lines"));
}
