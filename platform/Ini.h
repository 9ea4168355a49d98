// Profile strings: the configuration file's sections and keys with the rules of the old Windows
// profile calls. Sections and keys are found without regard to case, a missing file or key gives
// the default, and writing a key creates the file and the section and keeps the rest of the file.
#pragma once

#include <cstdint>
#include <string>

namespace plat::ini {

// The value with blanks trimmed and one pair of enclosing quotes removed, at most maxChars long;
// the default when the key is missing.
std::string getString(const std::string& section, const std::string& key, const std::string& def,
                      size_t maxChars, const std::string& path);

// An optional sign and decimal digits; the default for a missing key, an empty value or a value
// that does not begin with a number.
int getInt(const std::string& section, const std::string& key, int def, const std::string& path);

// Writes key=value into the section, replacing the file safely. False when the file cannot be written,
// and when it exists but cannot be read: it is then left as it is.
bool writeString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& path);

}  // namespace plat::ini
