// The game-wide object: begins with the saved settings, owns the profiles, the screen stack, the
// resources and the hosting machine's server, and points to the network role that runs at the
// moment. Created by the first idle call; deleting it tears everything down and saves the profiles
// and then the settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/net/NetSettings.h"
#include "game/core/GameGlobal.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"

class Context;
class ContextMainMenu;
class ContextMessageBox;
class ContextManager;
class ContextStarfield;
class FontQuad;
class KivBase;
class Language;
class Texture;
class NetRole;
class Server;
class SessionManager;

class Global : public SavedSettings, public GameGlobal {
 public:
  // The settings (defaults, then their file) and the profiles (loaded); no engine yet.
  Global();
  ~Global() override;

  // The start-up: the engine, the language table, the data, the fonts, the settings applied, the
  // screen stack, the menus and the first screens (init2), and the graphics self-test over them.
  void init();
  // The screens that live for the whole run: the menus' stars and snow, the four option pages and
  // the options menu over them, the main menu and the quit confirmation; then the first screens
  // pushed under the self-test: the main menu at the bottom, the intro, the studio logo on top.
  void init2();
  // The teardown's screens: what the stack still holds that deletes itself, then the screens and
  // layers that init2 made, then the stack. Tests that built them call it before their engine goes.
  void deleteScreens();
  // Loads every resource under its name, one progress frame each; the menu music plays from the
  // moment it is registered. Tests load them all without the frames and the music.
  void loadStuff(bool showProgress = true);
  // The saved options into the engine services; a new window mode or screen size makes the
  // display and the device again.
  void applySettings() override;
  // The page opens once the window has closed.
  void setExitPage(const std::string& url) override { exitURL = url; }
  // The object joins the resource node, which owns it, and is registered with a progress frame
  // (unless asked not to).
  void addResource(const std::string& name, KivBase* object, bool showProgress = true);
  // addResource, then each skin i as "name:i" without a progress frame.
  void addTexture(const std::string& name, Texture* texture, bool showProgress = true);
  // The five text fonts from their glyph textures, registered under their names.
  // Tests build them without the progress frames.
  void buildFonts(bool showProgress = true);

  // Digit groups of three from the right, with the language's separator: 1234567 is "1,234,567".
  // A negative value groups its digits after the sign.
  std::string formatInteger(int value) const;
  // One or two channels at 255, the others 0 to 128 in steps of 32, opaque; for cosmetic use.
  static uint32_t randomColor();
  // What a host says of itself: the record's token, version and master server, the current
  // profile's name. The session screens give it to the roles they create.
  NetSettings netSettings();

  static void callOnApplicationFocusLost(KivBase* object);
  static void callOnApplicationFocusGained(KivBase* object);

  ProfileManager profileManager;
  Language* pLanguage = nullptr;
  // Owned through the resource node.
  FontQuad* pFontTiny = nullptr;
  FontQuad* pFontSmall = nullptr;
  FontQuad* pFontSmallOutline = nullptr;
  FontQuad* pFontMedium = nullptr;
  FontQuad* pFontLarge = nullptr;
  ContextManager* pContextManager = nullptr;
  // The stack's slot for the quit confirmation that Escape opens over a screen that asks first.
  Context*& pQuitConfirm;
  // The menus' background, drawn before them (the slot they read it from), and the snow that the
  // main menu draws after itself.
  ContextStarfield*& pStarfield;
  Context* pSnowBackground = nullptr;
  // The option pages and the options menu that leads to them; their widgets change this record.
  Context* pGameplayOptions = nullptr;
  Context* pGraphicsOptions = nullptr;
  Context* pControlsOptions = nullptr;
  Context* pSoundOptions = nullptr;
  Context* pOptions = nullptr;
  ContextMainMenu* pMainMenu = nullptr;
  KivBase* pResourceNode = nullptr;
  // The engine's slot for the running role (engine code reads it without this header).
  NetRole*& netRole;
  // The engine's slots for the hosting machine's server and the running session's manager.
  Server*& server;
  SessionManager*& pNetManager;
  std::string exitURL;
  double initEndTime = 0.0;
  // A close came while the resources loaded: init stopped there and the close is posted.
  bool bClosedWhileLoading = false;
  // Why nothing of this run can be saved in the data folder (the start found it so), else empty:
  // the player is told once, in a box over the main menu.
  std::string dataFolderProblem;

 public:
  struct OptionRow;

 private:
  // The box that tells the player of dataFolderProblem.
  ContextMessageBox* dataFolderBox() const;
  // The data archive into use; one that is missing or damaged ends the start with a message that
  // says where it was looked for and what to do, a setup mistake and no crash.
  void openArchive();
  // A page over the stars: its title, its widgets in the rows' order and the back button.
  Context* buildOptionPage(int titleText, std::span<const OptionRow> rows, bool escapeAllowed,
                           bool backApplies);
  void buildOptionPages();
};

extern Global* global;
