#include "game/frontend/UploadOutcome.h"

#include "engine/net/HTTPfile.h"
#include "engine/screen/MessageViewer.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"

namespace {

constexpr int kFinishText = 12;

}  // namespace

int UploadOutcome::show(HTTPfile& request, MessageViewer& messages, MenuButton& button) {
  const int status = request.getStatus();
  if (status == HTTPfile::STATUS_FAILED) {
    messages.addMessage(request.getErrorText());
    messages.addMessage("Please check your internet connection and try again.");
    messages.addMessage("Failed.");
  } else if (status == HTTPfile::STATUS_SUCCEEDED) {
    messages.addMessage("Connected.");
    for (const std::string& line : request.getResponseLines()) messages.addMessage(line);
    messages.addMessage("Done.");
    button.caption = Language::current().get(kFinishText);
    button.bDisabled = false;
  }
  return status;
}

void UploadOutcome::release(HTTPfile*& request) {
  // Its worker may still write into it: only the request list may delete it then.
  HTTPfile::abandon(request);
  request = nullptr;
}
