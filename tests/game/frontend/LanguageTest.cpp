/*
 * Checks the table of texts by id, the key names drawn from it and handed to the input service,
 * and the fatal errors for a bad language index or an incomplete table. A new Language has nothing
 * chosen, so the tests call setCurrentLanguage(0) before they read a text or a key name. The
 * failing calls run inside fatalMessage, whose result is the error text, or an empty string when
 * nothing went wrong.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/frontend/Language.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

namespace {

TEST(Language, EveryIdHoldsItsText) {
  Language language;
  EXPECT_EQ(language.currentLanguage, -1);
  // The constructor alone fills strings[0], so this holds while currentLanguage is still -1.
  for (int id = 0; id < Language::STRING_COUNT; ++id) EXPECT_NE(language.strings[0][id], nullptr) << id;

  language.setCurrentLanguage(0);
  // Ids 16 and 22 share the text "Low", so a text does not identify its id. The spaces after an
  // escape such as \x02 also end it: a C directly behind it would be read as another hex digit.
  const std::map<int, std::string> texts = {
      {0, "English"},
      {1, ","},
      {9, "\x06  Back"},
      {10, "Next  \x07"},
      {11, "\x02  Cancel"},
      {13, "\x09  Help"},
      {14, "\x02  Quit"},
      {16, "Low"},
      {22, "Low"},
      {47, "Please restart the game|and select your new language."},
      {69, "Bring up menu while playing (can't be changed)"},
      {99, "Save the world single-handedly? You're the greatest!"},
      {118, "Hello, %s!"},
      {125, "Credits"},
      {184, "Prologue"},
      {190, "Scutum-Crux Galactic Arm"},
      {196, "The Solar System"},
      {197, "Ion Blaster"},
      {203, "Utensil Poker"},
      {204, "Game Over!"},
      {210, "Leave current game (your progress is saved)"},
      {211, ""},
      {212, "UNKNOWN"},
      {296, "OEM 102"},
      {361, "JOYBUTTON0"},
      {392, "JOYBUTTON31"},
      {400, "MOUSEBUTTON3"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(std::string(language.get(id)), text) << id;
  EXPECT_STREQ(language.get(Language::SEPARATOR), ",");
  for (int id : {121, 123, 124}) EXPECT_STRNE(language.get(id), "") << "shown by the intro and the credits";
}

TEST(Language, KeyNamesOfEveryCode) {
  Language language;
  language.setCurrentLanguage(0);
  std::string names[Language::KEY_COUNT];
  language.fillKeyNames(names);

  // Keyed by key code, not by string id: code 272 gets string 361, and the 32 joystick buttons run
  // on from there to code 303 and string 392.
  const std::map<int, std::string> named = {
      {1, "ESCAPE"},
      {2, "1"},
      {11, "0"},
      {28, "RETURN"},
      {57, "SPACE"},
      {83, "DECIMAL"},
      {86, "OEM 102"},
      {88, "F12"},
      {100, "F13"},
      {112, "KANA"},
      {115, "ABNT C1"},
      {121, "CONVERT"},
      {123, "NOCONVERT"},
      {126, "ABNT C2"},
      {141, "NUMPADEQUALS"},
      {151, "UNLABELED"},
      {153, "NEXTTRACK"},
      {157, "RCONTROL"},
      {164, "MEDIASTOP"},
      {174, "VOLUMEDOWN"},
      {176, "VOLUMEUP"},
      {179, "NUMPADCOMMA"},
      {181, "DIVIDE"},
      {184, "RALT"},
      {197, "PAUSE"},
      {201, "PRIOR"},
      {203, "LEFT"},
      {205, "RIGHT"},
      {211, "DELETE"},
      {219, "LWIN"},
      {223, "SLEEP"},
      {227, "WAKE"},
      {237, "MEDIASELECT"},
      {256, "JOYUP"},
      {259, "JOYRIGHT"},
      {272, "JOYBUTTON0"},
      {290, "JOYBUTTON18"},
      {303, "JOYBUTTON31"},
      {304, "MOUSEUP"},
      {307, "MOUSERIGHT"},
      {308, "MOUSEBUTTON0"},
      {311, "MOUSEBUTTON3"},
  };
  for (const auto& [code, name] : named) EXPECT_EQ(names[code], name) << code;

  // Code 0 is blank; each key-name string names exactly one code; every other code is unnamed.
  EXPECT_EQ(names[0], "");
  // Each name starts at zero, so a string that no code uses still shows up in the final loop, with
  // a count of 0 instead of 1.
  std::map<std::string, int> uses;
  for (int id = 213; id <= 400; ++id) uses[language.get(id)] = 0;
  int unnamed = 0;
  for (int code = 1; code < Language::KEY_COUNT; ++code) {
    // Looked up with find because operator[] would insert the unnamed codes and let them pass as
    // used names.
    auto it = uses.find(names[code]);
    if (it != uses.end()) {
      ++it->second;
    } else {
      EXPECT_EQ(names[code], "UNKNOWN-" + std::to_string(code));
      ++unnamed;
    }
  }
  for (const auto& [name, count] : uses) EXPECT_EQ(count, 1) << name;
  // Strings 213 to 400 name 188 codes; code 0 is blank and left out of the total.
  EXPECT_EQ(unnamed, Language::KEY_COUNT - 1 - (400 - 213 + 1));
  // These lie in the gaps between named codes: 260 and 271, for instance, bound the gap between
  // JOYRIGHT (259) and JOYBUTTON0 (272).
  for (int code : {84, 85, 89, 99, 103, 260, 271}) EXPECT_EQ(names[code], "UNKNOWN-" + std::to_string(code));
}

// The engine is built first so that its input service exists when setting the language passes on
// the names.
TEST(Language, SettingTheLanguageNamesTheInputServicesKeys) {
  TestEngine engine;
  Language language;
  language.setCurrentLanguage(0);
  EXPECT_EQ(kiv->pKivInput->getKeyName(1), "ESCAPE");
  EXPECT_EQ(kiv->pKivInput->getKeyName(84), "UNKNOWN-84");
  EXPECT_EQ(kiv->pKivInput->getKeyName(0), "");
}

TEST(Language, OnlyTheBuiltInLanguageCanBeSet) {
  Language language;
  const struct {
    int index;
    const char* statement;
  } rows[] = {{-1, "currentLanguage>=0"}, {1, "currentLanguage<LANGUAGE_MAX"}};
  for (const auto& r : rows) {
    std::string m = fatalMessage([&] { language.setCurrentLanguage(r.index); });
    EXPECT_NE(m.find(std::string("Error: Assertion failed.\n Statement: ") + r.statement + "\n"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("Function: Language::setCurrentLanguage()"), std::string::npos) << m;
    EXPECT_NE(m.find("File: language\\Language"), std::string::npos) << m;
  }
}

TEST(Language, AGapInTheTableIsFatal) {
  std::vector<Language::Entry> entries;
  for (int id = 0; id < Language::STRING_COUNT; ++id)
    if (id != 57) entries.push_back({id, "text"});
  // Id 57 is the only one left out, so the message must name exactly that id.
  std::string m = fatalMessage([&] { Language language(entries); });
  EXPECT_NE(m.find("Error: String 57 is missing from language 0."), std::string::npos) << m;
  EXPECT_NE(m.find("Function: Language::Language()"), std::string::npos) << m;
  EXPECT_NE(m.find("File: language\\Language"), std::string::npos) << m;

  entries.push_back({57, ""});  // an empty text fills a place
  EXPECT_EQ(fatalMessage([&] { Language language(entries); }), "");
}

}  // namespace
