// The user-interface texts by id, one table per built-in language (English only), the names of
// the input keys by key code, and the digit-group separator (string 1). Owned by the game-wide
// object; users read strings[currentLanguage][id].
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class Language {
 public:
  static constexpr int LANGUAGE_MAX = 1;
  static constexpr int STRING_COUNT = 401;
  static constexpr int KEY_COUNT = 312;
  static constexpr int SEPARATOR = 1;

  struct Entry {
    int id;
    const char* text;
  };

  // The built-in English table.
  Language();
  // English from the given entries; an id left without a text is fatal.
  explicit Language(std::span<const Entry> english);

  // Fatal outside 0..LANGUAGE_MAX-1; then hands the key names to the input service.
  void setCurrentLanguage(int i);
  // The current language's name of every key code: "UNKNOWN-%d" for a code without a name,
  // empty for code 0.
  void fillKeyNames(std::string (&names)[KEY_COUNT]) const;

  const char* get(int id) const { return strings[currentLanguage][id]; }
  // "%d" of the value with the separator (string 1) before every further group of three digits
  // from the right: 1234567 is 1,234,567, and -1234 is -1,234.
  std::string formatInteger(int64_t value) const;

  // The text with its first "%s" replaced by the value, taken as it stands: a name is data, so
  // its own "%" and "|" show as themselves.
  static std::string fillIn(const char* text, std::string_view value);

  // The table the program runs with: the one set as running, else the built-in table in its
  // first language, made on first use.
  static const Language& current();
  static Language* running;

  const char* strings[LANGUAGE_MAX][STRING_COUNT] = {};
  int32_t currentLanguage = -1;
};
