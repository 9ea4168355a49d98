/*
 * Runs the upload as two steps of one button, told apart by whether a request exists. The first
 * click on Next packs the settings into a form field and starts the request; from then on each
 * tick passes the request to UploadOutcome, which updates the messages and the button, and the
 * next click closes the screen.
 */
#include "game/frontend/ContextScoreUpload.h"

#include <array>

#include "engine/core/KivBase.h"
#include "engine/net/HTTPfile.h"
#include "engine/net/HttpFormField.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/UploadOutcome.h"

namespace {

constexpr int kTitleText = 80, kNextText = 10, kCancelText = 11, kFirstLineText = 82, kLineCount = 3;

}  // namespace

ContextScoreUpload::ContextScoreUpload() : messages(new MessageViewer()) {
  MenuLayout::makeMenuPage(*this);
  const Language& l = Language::current();
  MenuLayout::addTitle(*this, l.get(kTitleText));
  messages->position = {0.0f, -(static_cast<float>(messages->maxLines) * messages->lineSpacing) / 2, 0.0f};
  addLast(messages);
  MenuLayout::addCloseButton(*this, kCancelText);
  nextButton = MenuLayout::addBottomButton(
      *this, new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(), 0, l.get(kNextText), ""));
  // The introduction is texts 82, 83 and 84.
  for (int i = 0; i < kLineCount; ++i) messages->addMessage(l.get(kFirstLineText + i));
}

ContextScoreUpload::~ContextScoreUpload() {
  // The request is handed over and not deleted here, since its worker may still be using it. It is
  // null if Next was not clicked.
  UploadOutcome::release(request);
}

void ContextScoreUpload::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (request != nullptr) UploadOutcome::show(*request, *messages, *nextButton);
  if (!nextButton->takeClicked()) return;
  if (request != nullptr) {
    bFinished = true;
    return;
  }
  // Keeps a second click from coming in before the request has an outcome to show.
  nextButton->bDisabled = true;
  messages->addMessage("Starting...");
  const std::array<uint8_t, SavedSettings::SIZE> record = SavedSettings::running->toBytes();
  KivBase fields;
  fields.addLast(new HttpFormField("HSTfile", FILE_NAME, record.data(), static_cast<int32_t>(record.size())));
  // The request copies the record at once.
  request = new HTTPfile(HTTPfile::getWebHost(), HTTPfile::PATH_HIGHSCORE_UPLOAD, &fields);
  // The field was made with new for this call alone and is freed once the request has its copy.
  fields.deleteChildren();
}
