#include "game/frontend/ContextErrorReport.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataPath.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/net/HTTPfile.h"
#include "engine/net/HttpFormField.h"
#include "engine/screen/ContextManager.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuLayout.h"
#include "game/frontend/MenuScreens.h"
#include "game/frontend/UploadOutcome.h"
#include "platform/Fs.h"

namespace {

constexpr int kNextText = 10, kCancelText = 11, kWizardText = 109;

struct CrashFile {
  const char* name;
  const char* field;
};

const CrashFile kCrashFiles[] = {
    {ContextErrorReport::LOG_NAME, "crashLog"},
    {ContextErrorReport::SCREENSHOT_NAME, "crashScreenshot"},
    {ContextErrorReport::RECORDING_NAME, "crashNetTraffic"},
};

bool networkConfigured() {
  return SavedSettings::running != nullptr && SavedSettings::running->bNetworkConfigured;
}

enum class Read { OK, MISSING, TOO_LARGE };

// The whole file when it fits the bound; its size either way.
Read readBounded(const std::string& path, std::vector<uint8_t>* out, uint64_t* size) {
  *size = 0;
  if (!kiv->pFileManager->fileExistsDisk(path)) return Read::MISSING;
  try {
    std::unique_ptr<plat::fs::File> file = plat::fs::File::openRead(path);
    *size = file->length();
    if (*size > ContextErrorReport::MAX_FILE_SIZE) return Read::TOO_LARGE;
    out->resize(static_cast<size_t>(*size));
    out->resize(file->read(out->data(), static_cast<uint32_t>(out->size())));
    *size = out->size();
    return Read::OK;
  } catch (const plat::fs::FileException&) {
    // Gone or unreadable since it was seen: the report goes without it.
    return Read::MISSING;
  }
}

}  // namespace

bool crashReportExists() {
  return kiv->pFileManager->fileExistsDisk(getDataPath() + ContextErrorReport::LOG_NAME);
}

ContextErrorReport::ContextErrorReport() : messages(new MessageViewer()) {
  MenuLayout::makeMenuPage(*this);
  bEscapeAllowed = false;
  const Language& l = Language::current();
  MenuLayout::addTitle(*this, "Error Reporting");
  messages->position = {0.0f, -(static_cast<float>(messages->maxLines) * messages->lineSpacing) / 2, 0.0f};
  addLast(messages);
  MenuLayout::addCloseButton(*this, kCancelText);
  sendButton = MenuLayout::addBottomButton(
      *this, new MenuButton(MenuLayout::rightColumn(), MenuLayout::bottomLine(), 0, l.get(kNextText), ""));
  messages->addMessage("An error report has been found on your computer.");
  messages->addMessage("Please help us to improve the game");
  messages->addMessage("by submitting your report automatically!");
  if (!networkConfigured()) {
    messages->addMessage("");
    messages->addMessage("Before your error can be reported,");
    messages->addMessage("you'll need to run the network wizard first.");
    wizardButton = new MenuButton(0, MenuLayout::bottomLine(), 0, l.get(kWizardText), "");
    addLast(wizardButton);
  }
}

ContextErrorReport::~ContextErrorReport() {
  // Declined with the network set up: asking again at every start would never end. After a
  // failed or abandoned upload the files stay for another try.
  if (request == nullptr && networkConfigured()) removeCrashFiles();
  UploadOutcome::release(request);
}

void ContextErrorReport::removeCrashFiles() {
  const std::string folder = getDataPath();
  for (const CrashFile& f : kCrashFiles) plat::fs::removeFile(folder + f.name);
}

void ContextErrorReport::onEnter(uint8_t) {
  // Once sent, the button belongs to the post (disabled while it runs or after a failure).
  if (request == nullptr) sendButton->bDisabled = !networkConfigured();
  if (wizardButton != nullptr) wizardButton->bDisabled = networkConfigured();
}

void ContextErrorReport::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  // The server has the report: only now may the files go, a recording too large to send with
  // them, which is of no use without its log.
  if (request != nullptr &&
      UploadOutcome::show(*request, *messages, *sendButton) == HTTPfile::STATUS_SUCCEEDED)
    removeCrashFiles();
  if (wizardButton != nullptr && wizardButton->takeClicked()) {
    ContextManager::running->push(MenuScreens::newNetWizard());
  }
  if (sendButton->takeClicked()) {
    if (request != nullptr)
      bFinished = true;
    else
      send();
  }
}

void ContextErrorReport::send() {
  sendButton->bDisabled = true;
  const std::string folder = getDataPath();
  std::vector<std::vector<uint8_t>> contents;
  contents.reserve(std::size(kCrashFiles));
  KivBase fields;
  uint64_t total = 0;
  for (const CrashFile& f : kCrashFiles) {
    const std::string path = folder + f.name;
    std::vector<uint8_t>& bytes = contents.emplace_back();
    uint64_t size = 0;
    switch (readBounded(path, &bytes, &size)) {
      case Read::MISSING:
        break;
      case Read::TOO_LARGE:
        messages->addMessage(
            Kiv::format("Left out %s (%s bytes, too large).", f.name,
                        Language::current().formatInteger(static_cast<int64_t>(size)).c_str()));
        break;
      case Read::OK:
        // The bare name: the data folder's path is nobody's business.
        fields.addLast(new HttpFormField(f.field, f.name, bytes.data(), static_cast<int32_t>(bytes.size())));
        total += size;
        break;
    }
  }
  messages->addMessage(Kiv::format("Uploading error data (%s bytes).",
                                   Language::current().formatInteger(static_cast<int64_t>(total)).c_str()));
  messages->addMessage("Please wait...");
  // The request copies the fields at once; the buffers and the list go with this frame.
  request = new HTTPfile(HTTPfile::getWebHost(), HTTPfile::PATH_CRASH_REPORT, &fields);
  fields.deleteChildren();
}
