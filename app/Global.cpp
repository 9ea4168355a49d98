/*
 * Builds the whole game at start-up, applies the player's settings to the engine and takes
 * everything down in reverse. init makes the engine, checks and loads the archive's resources,
 * builds the fonts from the loaded textures, applies the settings, then creates the screens and
 * stacks them above the main menu. The option pages come from constant tables whose rows point at
 * settings fields, so their widgets work on this object's own values. Later stages read what
 * earlier ones left in the fields, so the order matters; a close during loading ends init early,
 * and the destructor copes with what is still unset.
 */
#include "app/Global.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/ResourceList.h"
#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Config.h"
#include "engine/core/Console.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/core/TimeKeeper.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TimedText.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/net/Server.h"
#include "engine/net/SessionManager.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "game/frontend/ContextErrorReport.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextLogo.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextMessageBox.h"
#include "game/frontend/ContextQuitConfirm.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButtonChangeContext.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuChoice.h"
#include "game/frontend/MenuKeyBinding.h"
#include "game/frontend/MenuSlider.h"
#include "game/frontend/MenuToggle.h"
#include "game/frontend/MenuWindow.h"
#include "game/session/ContextNetManager.h"
#include "game/weapons/SnowFall.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Places.h"
#include "platform/Sys.h"

// Null until the first idle call makes the object, and null again once CMainFrame::OnClose has
// deleted it, so code that can run outside that span must test it.
Global* global = nullptr;

Global::Global()
    : profileManager(*this),
      pQuitConfirm(quitConfirmScreen),
      pStarfield(ContextStarfield::running),
      netRole(currentNetRole),
      server(hostingServer),
      pNetManager(currentSessionManager) {
  // Other code reaches these settings and the profile manager through static pointers into this
  // object; the destructor has to clear them again, or they would outlive what they point at.
  SavedOptions::link(&detailLevel, &bShowFPS, &maxFrameRate, &keyFire);
  SavedSettings::running = this;
  ProfileManager::running = &profileManager;
  GameGlobal::running = this;
}

// Every step in the order of start-up, reversed; what was never made is skipped. The profiles and
// then the settings (with this run's play time) are saved as the members go, after the engine.
Global::~Global() {
  // The session first (it deletes the server): its roles say goodbye to their peers.
  delete pNetManager;
  pNetManager = nullptr;
  delete server;
  server = nullptr;
  // The screens go before the resources, since their texts were given fonts that pResourceNode
  // owns.
  deleteScreens();
  delete pResourceNode;  // with every resource, the fonts among them
  pResourceNode = nullptr;
  // These fields only pointed at fonts that addResource had linked under pResourceNode, so they
  // are cleared here and not deleted a second time.
  pFontTiny = pFontSmall = pFontSmallOutline = pFontMedium = pFontLarge = nullptr;
  delete pLanguage;
  pLanguage = nullptr;
  NetConnection::deinitWSA();
  // The engine goes after the things built on it, but while this object's settings still exist,
  // because the links to them are cut only below.
  delete kiv;
  kiv = nullptr;
  exitURL.clear();
  SavedOptions::link(nullptr, nullptr, nullptr);
  GameGlobal::running = nullptr;
  ProfileManager::running = nullptr;
  SavedSettings::running = nullptr;
}

void Global::deleteScreens() {
  // A screen that deletes itself when popped and is still stacked at the end goes with the stack.
  for (BasicLink* s = pContextManager != nullptr ? pContextManager->pFirst : nullptr; s != nullptr;) {
    // Read before the delete, after which s can no longer be followed.
    BasicLink* next = s->pNext;
    // A screen that is also held in one of the fields below must not carry this flag: it would be
    // freed here and again there.
    if (static_cast<Context*>(s)->bDeleteWhenPopped) delete s;
    s = next;
  }
  delete pMainMenu;
  pMainMenu = nullptr;
  // The list holds the addresses of the fields, so that each field is set to null as well as its
  // screen deleted. After a start cut short the fields are null and the delete does nothing.
  for (Context** screen : {&pQuitConfirm, &pOptions, &pSoundOptions, &pControlsOptions, &pGraphicsOptions,
                           &pGameplayOptions, &pSnowBackground}) {
    delete *screen;
    *screen = nullptr;
  }
  // Deleted after the option pages, because their pBefore points at this screen.
  delete pStarfield;
  pStarfield = nullptr;
  delete pContextManager;
  pContextManager = nullptr;
}

void Global::init() {
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  m->sortClasses();
  // The result is not kept here: the lines below use the engine through the global kiv, and the
  // destructor deletes it through the same pointer.
  new Kiv();
  NetConnection::initWSA();
  KIV_ASSERT_AS(!m->bBadClasses, "!m->bBadClasses");
  if (!kiv->bNotDebug)
    for (const RuntimeClass* c : m->classArray) kiv->pConsole->print("%d: %s", c->id, c->name.c_str());

  pLanguage = new Language();
  // A bare parent node, needed before loading starts: addResource links each resource under it,
  // and deleting it frees them together.
  pResourceNode = new KivBase();
  if (plat::Window* w = plat::mainWindow()) w->show();

  openArchive();
  loadStuff();
  // pContextManager is still null at this return, so OnIdle leaves too, without running a frame.
  if (bClosedWhileLoading) return;  // the close is posted; the teardown skips what was never made
  buildFonts();

  // Seeds the sequence that randomColor draws from; the clock value makes it vary from run to run.
  plat::sys::crtSrand(plat::clock::tickMs());
  applySettings();
  pContextManager = new ContextManager();

  // Only the built-in languages can be set; a configured one beyond them is brought back and kept.
  kiv->defaultLanguage = std::clamp(kiv->defaultLanguage, 0, Language::LANGUAGE_MAX - 1);
  Config::writeInt(Kiv::classRecord.name, "defaultLanguage", kiv->defaultLanguage);
  // Has to come before init2, because the option pages fetch their captions in the language that
  // is current while they are built.
  pLanguage->setCurrentLanguage(kiv->defaultLanguage);

  init2();
  // The graphics self-test comes last, so it is the top on the first frame.
  pContextManager->push(new ContextAutoConfigure());
}

namespace {

// The first file of the resource list that the archive lacks, or null.
const char* firstFileMissing(FileManager& files) {
  // The lists are walked in the order in which loadStuff loads them, so the name returned is the
  // file that loading would reach first. The pointer belongs to the resource list and needs no
  // freeing.
  auto lacks = [&files](const char* file) { return !files.fileExists(file); };
  if (lacks(kProgressBarTexture.file)) return kProgressBarTexture.file;
  for (int i = 0; i < kMusicResourceCount; ++i)
    if (lacks(kMusicResources[i].file)) return kMusicResources[i].file;
  for (int i = 0; i < kJingleResourceCount; ++i)
    if (lacks(kJingleResources[i].file)) return kJingleResources[i].file;
  for (int i = 0; i < kTextureResourceCount; ++i)
    if (lacks(kTextureResources[i].file)) return kTextureResources[i].file;
  for (int i = 0; i < kSoundResourceCount; ++i)
    if (lacks(kSoundResources[i].file)) return kSoundResources[i].file;
  return nullptr;
}

}  // namespace

void Global::openArchive() {
  const std::string archive = plat::places::sharedFile("VQ4Yorn.dat");
  std::string problem;
  // A whole archive of another build may lack what this one loads: told here, before the loading
  // would stop at it as at a fault of the game's.
  if (kiv->pFileManager->useWadIfWhole(archive, &problem)) {
    const char* missing = firstFileMissing(*kiv->pFileManager);
    if (missing == nullptr) return;
    problem = std::string("lacks \"") + missing + "\", which this version of the game loads.";
  }
  // When no absolute path can be formed, ec is set and the message shows the archive's path as it
  // was found.
  std::error_code ec;
  const std::string path = std::filesystem::absolute(archive, ec).lexically_normal().string();
  ErrorManager::setupError(
      "The game's data archive " + (ec ? archive : path) + " " + problem +
      "\nTo play, run \"make play\" in the game's source tree, start the game in the folder "
      "that holds VQ4Yorn.dat, or install the game's package.");
}

// Makes a box from the message that CkivDX8frameworkApp composed; the caller gets a new object and
// pushes it on the stack. A text without the expected parts in the expected order is shown
// unbroken.
ContextMessageBox* Global::dataFolderBox() const {
  auto* box = new ContextMessageBox();
  // "The data folder <folder> cannot ... (<why>): nothing ...", broken into lines at its parts, so
  // that a long folder stands on a line of its own.
  std::string text = plat::sys::utf8To1252(dataFolderProblem);
  const std::string head = "The data folder ";
  const size_t folderEnd = text.find(" cannot "), reasonEnd = text.find("): ");
  if (text.rfind(head, 0) == 0 && folderEnd != std::string::npos && reasonEnd != std::string::npos &&
      reasonEnd > folderEnd) {
    // Each bar replaces one space, so the positions found above stay right. "The data folder
    // /srv/u3 cannot be written (Permission denied): nothing of this run is saved." becomes "The
    // data folder|/srv/u3|cannot be written (Permission denied):|nothing of this run is saved."
    text[head.size() - 1] = '|';
    text[folderEnd] = '|';
    text[reasonEnd + 2] = '|';
  }
  box->text = text;
  box->layout();
  return box;
}

// Creates the screens in the order of their needs: the option pages take pStarfield as their
// background link, and the main menu is given the snow screen and pOptions, so all of these must
// exist first.
void Global::init2() {
  pStarfield = new ContextStarfield();  // the slot that the menu screens read
  pSnowBackground = new Context();
  pSnowBackground->addLast(new SnowFall(pSnowBackground->pCamera, 1.0f));
  buildOptionPages();
  profileManager.onCurrentProfileChanged();
  pMainMenu = new ContextMainMenu(pSnowBackground, pOptions);
  pQuitConfirm = new ContextQuitConfirm();
  // The last screen pushed is on top, so the pushes run backwards from what the player meets: a
  // crash report if there is one, the logo, the intro, the data folder message if there is one,
  // and the main menu at the bottom.
  pContextManager->push(pMainMenu);
  if (!dataFolderProblem.empty()) pContextManager->push(dataFolderBox());
  pContextManager->push(new ContextIntro());
  pContextManager->push(new ContextLogo());
  if (crashReportExists()) pContextManager->push(new ContextErrorReport());
  initEndTime = kiv->pTimeKeeper->getTime();
  kiv->frames = 0;  // the frame statistics cover the game loop only
  Logger::logFrom("Global::init2", "Global initialization complete at t=%.3lf sec.", initEndTime);
}

namespace {

// Selects the widget that buildOptionPage makes and the row fields it reads: flag for Toggle,
// value for Choice, Number, Slider and KeyBinding, page for PageButton. The minimum and maximum go
// to Choice, Number and Slider.
enum class OptionKind { Toggle, Choice, Number, Slider, KeyBinding, FixedKey, Panel, PageButton };

// Negative, so that no string number from zero up can be mistaken for a missing text; text() turns
// it into an empty string.
constexpr int kNoText = -1;
constexpr int kBackText = 9;

}  // namespace

// One widget of an option page. Its place is x = quarters of the field's width plus dx, y =
// halves of its height plus dy; a width or caption place of 0 keeps the widget's own.
struct Global::OptionRow {
  OptionKind kind;
  int caption;
  int description = kNoText;
  // Pointers to members rather than addresses, so that the tables can be constant and exist before
  // any Global does; buildOptionPage applies them to its own object.
  bool SavedSettings::*flag = nullptr;
  int32_t SavedSettings::*value = nullptr;
  int32_t minimum = 0, maximum = 0;
  int32_t stepOrFirstText = 0;  // a number's step, a choice's first string
  int xQuarters = 0;
  float dx = 0;
  int yHalves = 0;
  float dy = 0;
  int width = 0;
  int height = 0;  // a panel's
  int captionLocation = 0;
  bool apply = false;
  const char* fixedKey = nullptr;  // the key a fixed binding names: this text, else the string
  int fixedKeyText = kNoText;
  Context* Global::*page = nullptr;  // what a page button opens
};

namespace {

using Row = Global::OptionRow;
using K = OptionKind;
using S = SavedSettings;

constexpr int kBindingText = 60;
constexpr int kLeftColumn = MenuItem::CAPTION_RIGHT;

// With yHalves at -1, dy counts from the edge at minus half the height. In a field 480 high the
// rows stand at -240 + 300 = 60 and -240 + 250 = 10.
const Row kGameplayPage[] = {
    {.kind = K::Toggle, .caption = 89, .description = 90, .flag = &S::bInGameHelp, .yHalves = -1, .dy = 300},
    {.kind = K::Toggle, .caption = 87, .description = 88, .flag = &S::bAllowCheats, .yHalves = -1, .dy = 250},
};

// Mode 0 (320 by 240) is not offered.
const Row kGraphicsPage[] = {
    {.kind = K::Choice,
     .caption = 51,
     .description = 52,
     .value = &S::detailLevel,
     .minimum = 0,
     .maximum = 1,
     .stepOrFirstText = 16,
     .xQuarters = -1,
     .captionLocation = MenuItem::CAPTION_ABOVE},
    {.kind = K::Panel, .caption = 32, .xQuarters = 1, .width = 384, .height = 384},
    {.kind = K::Choice,
     .caption = 33,
     .description = 34,
     .value = &S::videoMode,
     .minimum = 1,
     .maximum = 3,
     .stepOrFirstText = 18,
     .xQuarters = 1,
     .dx = 80,
     .yHalves = -1,
     .dy = 410,
     .width = 160},
    {.kind = K::Number,
     .caption = 39,
     .description = 40,
     .value = &S::maxFrameRate,
     .minimum = 25,
     .maximum = 400,
     .stepOrFirstText = 5,
     .xQuarters = 1,
     .dx = 80,
     .yHalves = -1,
     .dy = 360,
     .width = 160},
    {.kind = K::Toggle,
     .caption = 35,
     .description = 36,
     .flag = &S::bFullScreen,
     .xQuarters = 1,
     .dx = 25,
     .yHalves = -1,
     .dy = 310},
    {.kind = K::Toggle,
     .caption = 37,
     .description = 38,
     .flag = &S::bVSync,
     .xQuarters = 1,
     .dx = 25,
     .yHalves = -1,
     .dy = 260},
    {.kind = K::Toggle,
     .caption = 41,
     .description = 42,
     .flag = &S::bBilinearFilter,
     .xQuarters = 1,
     .dx = 25,
     .yHalves = -1,
     .dy = 210},
    {.kind = K::Toggle,
     .caption = 43,
     .description = 44,
     .flag = &S::bShowFPS,
     .xQuarters = 1,
     .dx = 25,
     .yHalves = -1,
     .dy = 160},
};

// Two columns, each set 146 in from its side of the field: xQuarters -2 is one edge and 2 the
// other. In a field 640 wide the columns stand at -320 + 146 = -174 and 320 - 146 = 174. The
// FixedKey rows name no setting, since those keys cannot be changed.
const Row kControlsPage[] = {
    {.kind = K::KeyBinding,
     .caption = 61,
     .description = kBindingText,
     .value = &S::keyUp,
     .xQuarters = -2,
     .dx = 146,
     .dy = 150,
     .width = 192,
     .captionLocation = kLeftColumn},
    {.kind = K::KeyBinding,
     .caption = 62,
     .description = kBindingText,
     .value = &S::keyDown,
     .xQuarters = -2,
     .dx = 146,
     .dy = 100,
     .width = 192,
     .captionLocation = kLeftColumn},
    {.kind = K::KeyBinding,
     .caption = 63,
     .description = kBindingText,
     .value = &S::keyLeft,
     .xQuarters = -2,
     .dx = 146,
     .dy = 50,
     .width = 192,
     .captionLocation = kLeftColumn},
    {.kind = K::KeyBinding,
     .caption = 64,
     .description = kBindingText,
     .value = &S::keyRight,
     .xQuarters = -2,
     .dx = 146,
     .dy = 0,
     .width = 192,
     .captionLocation = kLeftColumn},
    {.kind = K::KeyBinding,
     .caption = 65,
     .description = kBindingText,
     .value = &S::keyFire,
     .xQuarters = -2,
     .dx = 146,
     .dy = -50,
     .width = 192,
     .captionLocation = kLeftColumn},
    {.kind = K::KeyBinding,
     .caption = 66,
     .description = kBindingText,
     .value = &S::keyMissile,
     .xQuarters = -2,
     .dx = 146,
     .dy = -100,
     .width = 192,
     .captionLocation = kLeftColumn},
    {.kind = K::KeyBinding,
     .caption = 67,
     .description = kBindingText,
     .value = &S::keyChat,
     .xQuarters = 2,
     .dx = -146,
     .dy = 150,
     .width = 192},
    {.kind = K::FixedKey,
     .caption = 68,
     .description = 69,
     .xQuarters = 2,
     .dx = -146,
     .dy = 100,
     .width = 192,
     .fixedKey = "Esc"},
    {.kind = K::FixedKey,
     .caption = 70,
     .description = 71,
     .xQuarters = 2,
     .dx = -146,
     .dy = 50,
     .width = 192,
     .fixedKeyText = 72},
    {.kind = K::Choice,
     .caption = 73,
     .description = 74,
     .value = &S::sensitivity,
     .minimum = 0,
     .maximum = 4,
     .stepOrFirstText = 75,
     .xQuarters = 2,
     .dx = -146,
     .dy = -50,
     .width = 192,
     .apply = true},
    {.kind = K::Toggle,
     .caption = 91,
     .description = 92,
     .flag = &S::bSwapMouseButtons,
     .xQuarters = 2,
     .dx = -217,
     .dy = -100},
};

// The audio quality takes effect at the next start; the volumes and the music at once.
const Row kSoundPage[] = {
    {.kind = K::Choice,
     .caption = 53,
     .description = 54,
     .value = &S::audioQuality,
     .minimum = 0,
     .maximum = 2,
     .stepOrFirstText = 22,
     .dx = 64,
     .dy = 100},
    {.kind = K::Slider,
     .caption = 55,
     .value = &S::soundVolume,
     .minimum = 0,
     .maximum = 24,
     .dx = 64,
     .dy = 50,
     .apply = true},
    {.kind = K::Slider,
     .caption = 56,
     .value = &S::musicVolume,
     .minimum = 0,
     .maximum = 24,
     .dx = 64,
     .dy = 0,
     .apply = true},
    {.kind = K::Toggle,
     .caption = 57,
     .description = 58,
     .flag = &S::bInGameMusic,
     .dx = -39,
     .dy = -50,
     .apply = true},
};

// The rows name the page fields, not the pages, which do not exist yet when this table is set up.
// The fields are read when the options menu is built, so the four pages must be built before it.
const Row kOptionsMenu[] = {
    {.kind = K::PageButton, .caption = 48, .dy = 100, .page = &Global::pGameplayOptions},
    {.kind = K::PageButton, .caption = 59, .dy = 50, .page = &Global::pControlsOptions},
    {.kind = K::PageButton, .caption = 49, .dy = 0, .page = &Global::pGraphicsOptions},
    {.kind = K::PageButton, .caption = 50, .dy = -50, .page = &Global::pSoundOptions},
};

// Fetches the string once, in the language current at the time of the call.
std::string text(int id) {
  return id == kNoText ? std::string() : std::string(Language::current().get(id));
}

}  // namespace

// Makes a page from its rows, with a title before them and a back button after them. escapeAllowed
// sets whether Escape may leave the page, and backApplies marks the back button as one that
// applies the settings. The caller keeps the page in a field, and deleteScreens frees it.
Context* Global::buildOptionPage(int titleText, std::span<const OptionRow> rows, bool escapeAllowed,
                                 bool backApplies) {
  const int32_t w = kiv->pKivGraphics->fovWidth, h = kiv->pKivGraphics->fovHeight;
  auto* page = new Context();
  page->pBefore = pStarfield;
  page->bEscapeAllowed = escapeAllowed;
  auto* title = new TimedText(0, static_cast<float>(h / 2 - 50), 0, text(titleText), pFontLarge, 0xFFFFFFFF);
  title->printFlags |= FontQuad::MIDDLE;
  page->addLast(title);
  for (const OptionRow& r : rows) {
    // The multiplication comes before the integer division to keep precision: with xQuarters 2 and
    // a width of 642, 1284 / 4 gives 321, where 642 / 4 * 2 would give 320.
    const float x = static_cast<float>(r.xQuarters * w / 4) + r.dx,
                y = static_cast<float>(r.yHalves * h / 2) + r.dy;
    const std::string caption = text(r.caption), description = text(r.description);
    // A panel is a MenuWindow and takes its size in the constructor, so it skips the switch and
    // the MenuItem settings that follow it.
    if (r.kind == OptionKind::Panel) {
      page->addLast(
          new MenuWindow(x, y, 0, caption, static_cast<float>(r.width), static_cast<float>(r.height), false));
      continue;
    }
    MenuItem* item = nullptr;
    switch (r.kind) {
      case OptionKind::Toggle:
        // The widget is given the address of the setting itself, here and in the cases below, so a
        // page must not outlive this object; the destructor deletes the screens while the settings
        // still exist.
        item = new MenuToggle(x, y, 0, caption, description, &(this->*r.flag));
        break;
      case OptionKind::Choice:
        item = new MenuChoice(x, y, 0, caption, description, &(this->*r.value), r.minimum, r.maximum,
                              r.stepOrFirstText);
        break;
      case OptionKind::Number:
        item = new MenuNumber(x, y, 0, caption, description, &(this->*r.value), r.minimum, r.maximum,
                              r.stepOrFirstText);
        break;
      case OptionKind::Slider:
        item = new MenuSlider(x, y, 0, caption, description, &(this->*r.value), r.minimum, r.maximum);
        break;
      case OptionKind::KeyBinding:
        item = new MenuKeyBinding(x, y, 0, caption, description, &(this->*r.value));
        break;
      case OptionKind::FixedKey:
        item = new MenuItem(x, y, 0, caption, description);
        // A fixed key is a plain MenuItem, disabled because there is nothing to change; the name
        // of the key is added as a separate text after it.
        item->bDisabled = true;
        // A disabled item shows its disabled text, and these rows' text is the one that says why.
        item->disabledDescription = description;
        break;
      case OptionKind::PageButton:
        // Reads the page field now and passes on its value; a page built later would not reach
        // this button.
        item = new MenuButtonChangeContext(x, y, 0, caption, description, this->*r.page);
        break;
      // Never reached, because panels have left the loop turn above; it keeps the switch complete
      // over the kinds.
      case OptionKind::Panel:
        break;
    }
    if (r.width != 0) item->setWidth(r.width);
    if (r.captionLocation != 0) item->captionLocation = r.captionLocation;
    item->bApplySettings = r.apply;
    page->addLast(item);
    // The key's name goes at the same x and y as its item, centred both ways: the literal text
    // where the row has one, such as Esc, otherwise the numbered string, so that it can be
    // translated.
    if (r.kind == OptionKind::FixedKey) {
      auto* key = new TimedText(x, y, 0, r.fixedKey != nullptr ? r.fixedKey : text(r.fixedKeyText),
                                pFontMedium, 0xFFFFFFFF);
      key->printFlags = FontQuad::CENTRED | FontQuad::MIDDLE;
      page->addLast(key);
    }
  }
  // Placed 100 in from one side and 40 in from the edge opposite the title. It follows the rows
  // and is present on each page built here.
  auto* back = new MenuButtonClose(static_cast<float>(100 - w / 2), static_cast<float>(40 - h / 2), 0,
                                   text(kBackText), "");
  back->setWidth(128);
  back->bApplySettings = backApplies;
  page->addLast(back);
  return page;
}

void Global::buildOptionPages() {
  // Each page's title uses the same string number as the button that opens it in kOptionsMenu, so
  // the two have to be changed together.
  pGameplayOptions = buildOptionPage(48, kGameplayPage, true, false);
  // The graphics options take effect as the page is left, and only its back button leaves it.
  pGraphicsOptions = buildOptionPage(49, kGraphicsPage, false, true);
  pControlsOptions = buildOptionPage(59, kControlsPage, true, false);
  pSoundOptions = buildOptionPage(50, kSoundPage, true, false);
  pOptions = buildOptionPage(95, kOptionsMenu, true, false);  // after the pages it opens
}

// Carries the settings into the engine's parts: graphics, frame timer, audio and input. init calls
// it after the fonts are built and before the screens exist. The costly rebuild of the graphics
// objects happens only when the screen mode differs from the one in use.
void Global::applySettings() {
  KivGraphics* g = kiv->pKivGraphics;
  kiv->saveSettings();
  g->bBilinearFilter = bBilinearFilter;
  g->bUseVSync = bVSync;
  // The timer takes the length of a frame in seconds: 25 frames a second give 0.04 and 400 give
  // 0.0025, the two ends that the graphics page offers.
  kiv->timer.init(1.0 / maxFrameRate);
  // The sliders run from 0 to 24 and the audio takes a fraction, so 12 becomes 0.5 and 24 becomes
  // 1.0. The divisor must stay equal to the sliders' maximum.
  kiv->pKivAudio->setSampleVolume(soundVolume / 24.0);
  kiv->pKivAudio->setMusicVolume(musicVolume / 24.0);

  // Compared before the new value is stored, as the size is below; the other way round no change
  // would ever be seen.
  bool changed = g->bFullScreen != bFullScreen;
  g->bFullScreen = bFullScreen;
  static constexpr int32_t kModeSizes[4][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
  // The mode is an index into the sizes, so 2 gives 800 by 600. The clamp keeps a stored value
  // outside 0 to 3 from reading past the table.
  const int32_t* size = kModeSizes[std::clamp(videoMode, 0, 3)];
  changed = changed || g->screenWidth != size[0] || g->screenHeight != size[1];
  g->screenWidth = size[0];
  g->screenHeight = size[1];

  static constexpr int kFrequencies[3] = {11025, 22050, 44100};
  // The quality is clamped in the same way: 0 gives 11025, 1 gives 22050, and 2 or more gives
  // 44100.
  kiv->pKivAudio->saveSettings(kFrequencies[std::clamp(audioQuality, 0, 2)]);
  // Steps 0 to 4 become factors from 0.5 to 1.5, a quarter apart; the middle step 2 gives 1.0.
  kiv->pKivInput->sensitivity = 0.5 + 0.25 * sensitivity;

  if (changed) {
    // The objects are told before the graphics are released and again once they are allocated
    // anew, so that each can let go of what depends on them and then restore it. Both calls must
    // stay on their side of the rebuild.
    kiv->objects.forEach(callOnApplicationFocusLost);
    g->release();
    g->allocateDXobjects();
    kiv->objects.forEach(callOnApplicationFocusGained);
  } else {
    // With the mode unchanged, setting the render state again is enough for the filter choice
    // stored above.
    g->setGlobalRenderState();
  }
}

// forEach is handed a function that takes the object, so this and the next one pass the visit on
// to the object's own method.
void Global::callOnApplicationFocusLost(KivBase* object) {
  object->onApplicationFocusLost();
}

void Global::callOnApplicationFocusGained(KivBase* object) {
  object->onApplicationFocusGained();
}

// Needs pLanguage, so it can be called only between its creation in init and its deletion in the
// destructor.
std::string Global::formatInteger(int value) const {
  return pLanguage->formatInteger(value);
}

// Gives an opaque colour in which one or two channels are full and the rest are 0, 32, 64, 96 or
// 128, so the result is never black, grey or white.
uint32_t Global::randomColor() {
  // k is 1 to 6 and its three bits pick the full channels; 0 and 7, none and all, cannot occur.
  // With k = 5 red and blue are 255, and if green then draws 3 it is 96, which gives 0xFFFF60FF.
  // One call uses two or three random numbers, depending on k.
  int k = plat::sys::crtRand() % 6 + 1;
  uint32_t colour = 0xFF000000;
  for (int channel = 0; channel < 3; ++channel) {  // red, green, blue
    uint32_t v = (k & (1 << channel)) ? 255u : 32u * static_cast<uint32_t>(plat::sys::crtRand() % 5);
    colour |= v << (16 - 8 * channel);
  }
  return colour;
}

NetSettings Global::netSettings() {
  return ContextNetManager::roleSettings(*this, &profileManager);
}

// Each resource is entered twice: under pResourceNode, which owns it and frees it at the end, and
// in the resource manager, which finds it by name. The object must therefore be allocated with new
// and not be deleted by the caller.
void Global::addResource(const std::string& name, KivBase* object, bool showProgress) {
  pResourceNode->addLast(object);
  kiv->pResourceManager->addResource(name, object, showProgress);
}

// Registers the texture and then each of its skins as name:0, name:1 and so on. The skins go to
// the manager alone and not under pResourceNode, and without progress, so that one texture counts
// as one step.
void Global::addTexture(const std::string& name, Texture* texture, bool showProgress) {
  addResource(name, texture, showProgress);
  for (int32_t i = 0; i < texture->getSkinCount(); ++i)
    kiv->pResourceManager->addResource(Kiv::format("%s:%d", name.c_str(), i), texture->getSkin(i), false);
}

namespace {

// How buildFonts makes one font: the Global field that receives it, the textures that hold its
// glyphs, each with its first character code, and its spacing. Three textures are the most a
// recipe can name, and textureCount tells how many of them are used.
struct FontRecipe {
  const char* name;
  FontQuad* Global::*field;
  struct GlyphTexture {
    const char* name;
    int32_t firstCode;
  } textures[3];
  int32_t textureCount;
  int32_t spaceWidth, defaultSpacing, accentDropUpper, accentDropLower;
  bool bCacheFillWhite, bCacheEnabled;
  bool bComposites;
};

// The tiny font has no accented letters (its drops are never set).
const FontRecipe kFonts[] = {
    {"fontTiny", &Global::pFontTiny, {{"fontTinyTex", 33}}, 1, 3, 1, 0, 0, true, true, false},
    {"fontSmall", &Global::pFontSmall, {{"fontSmallTex", 0}}, 1, 3, 1, 2, 4, true, true, true},
    {"fontSmallOutline",
     &Global::pFontSmallOutline,
     {{"fontSmallOutlineTex", 0}},
     1,
     3,
     -1,
     3,
     5,
     false,
     true,
     true},
    {"fontMedium", &Global::pFontMedium, {{"fontMediumTex", 0}}, 1, 6, 0, 3, 5, true, true, true},
    {"fontLarge",
     &Global::pFontLarge,
     {{"fontLargeTex1", 0}, {"fontLargeTex2", 75}, {"fontLargeTex3", 121}},
     3,
     16,
     1,
     5,
     11,
     false,
     false,
     true},
};

// Skins get names of their own only where the resource list asks for it; otherwise the texture
// alone is registered. The anchors are applied last, once the texture is registered.
void loadTexture(Global* g, const TextureResource& r, bool showProgress) {
  auto* texture = new Texture(r.file, r.flags, 0);
  if (r.registerSkins)
    g->addTexture(r.name, texture, showProgress);
  else
    g->addResource(r.name, texture, showProgress);
  r.applyAnchors(texture);
}

// Serves the jingles and the sounds alike. The manager's node takes ownership, and the replay
// interval is set on the registered object.
void loadSound(Global* g, const SoundResource& r, bool showProgress) {
  auto* sound = new Sound(r.file, r.flags, r.maxPlaybacks);
  g->addResource(r.name, sound, showProgress);
  sound->minReplayInterval = r.minReplayInterval;
}

}  // namespace

void Global::loadStuff(bool showProgress) {
  Logger::logFrom("Global::loadStuff", "Loading resources...");
  // Loading takes a frame a resource, long before the loop runs: a close asked for meanwhile ends it.
  auto closed = [this, showProgress] {
    // Once set, the flag ends the test early, so the message is logged once and each remaining
    // loop stops before its first turn. Without progress display a close is not looked for, and
    // the whole list is loaded.
    if (showProgress && !bClosedWhileLoading && plat::closePending()) {
      Logger::logFrom("Global::loadStuff", "Close requested: loading abandoned.");
      bClosedWhileLoading = true;
      kiv->pResourceManager->bLoadedAll = false;
    }
    return bClosedWhileLoading;
  };
  // The bar's own texture first, so that its registration's progress frame can draw it.
  loadTexture(this, kProgressBarTexture, showProgress);
  for (int i = 0; i < kMusicResourceCount && !closed(); ++i) {
    const MusicResource& r = kMusicResources[i];
    addResource(r.name, new SoundStream(r.file, r.flags), showProgress);
    if (showProgress && std::strcmp(r.name, "musicMenu") == 0)  // it plays through the rest of the loading
      kiv->pKivAudio->playMusic(static_cast<SoundStream*>(kiv->pResourceManager->find(r.name, true)));
  }
  for (int i = 0; i < kJingleResourceCount && !closed(); ++i) loadSound(this, kJingleResources[i], showProgress);
  for (int i = 0; i < kTextureResourceCount && !closed(); ++i) loadTexture(this, kTextureResources[i], showProgress);
  for (int i = 0; i < kSoundResourceCount && !closed(); ++i) loadSound(this, kSoundResources[i], showProgress);
}

// Runs after loadStuff, because it looks the glyph textures up by name. Each font becomes a
// resource under pResourceNode, and the Global field named in the recipe is a second, non-owning
// pointer to it.
void Global::buildFonts(bool showProgress) {
  for (const FontRecipe& r : kFonts) {
    auto* font = new FontQuad();
    font->spaceWidth = r.spaceWidth;
    font->defaultSpacing = r.defaultSpacing;
    font->accentDropUpper = r.accentDropUpper;
    font->accentDropLower = r.accentDropLower;
    font->bCacheFillWhite = r.bCacheFillWhite;
    font->bCacheEnabled = r.bCacheEnabled;
    // The large font spreads over three textures that start at codes 0, 75 and 121; the others use
    // one.
    for (int32_t i = 0; i < r.textureCount; ++i)
      font->addTexture(static_cast<Texture*>(kiv->pResourceManager->find(r.textures[i].name, true)),
                       r.textures[i].firstCode);
    // Composite characters are set up after the textures have been added, since they are put
    // together from the font's glyphs; the tiny font goes without.
    if (r.bComposites) font->setupCompositeChars();
    addResource(r.name, font, showProgress);
    this->*r.field = font;
  }
}
