// The configuration file "VQ4Yorn.cfg" in the data folder and its rules: each class reads its keys
// from the section of its registered name and writes every value back at once, so that the file
// always lists every key with the value in force.
#pragma once

#include <string>

namespace Config {

std::string path();

// Read with the default, write the value in force back, return it.
// A boolean is true when its text begins with a capital Y; empty or missing keeps the default.
bool readBool(const std::string& section, const std::string& key, bool def);
// The profile-integer reader: the default when the key is missing or does not hold a number.
int readInt(const std::string& section, const std::string& key, int def);
// A real keeps its default unless its text reads as a number; written with eight decimals.
double readReal(const std::string& section, const std::string& key, double def);
// Up to 255 characters; an empty text keeps the default.
std::string readText(const std::string& section, const std::string& key, const std::string& def);

void writeBool(const std::string& section, const std::string& key, bool value);
void writeInt(const std::string& section, const std::string& key, int value);
void writeReal(const std::string& section, const std::string& key, double value);
// False when the value could not be saved; a file that exists but cannot be read is left as it is,
// and the log says so once.
bool writeText(const std::string& section, const std::string& key, const std::string& value);

// The raw text of a key (up to 255 characters), the default when missing; writes nothing.
std::string getText(const std::string& section, const std::string& key, const std::string& def);

}  // namespace Config

// The text read as "%lf" would read it, decimal notation only (no inf, nan or hexadecimal);
// false when it does not begin with a number.
bool readsAsDouble(const std::string& text, double* value);
// The text read as a number; 0 when it does not read as one.
double stringToDouble(const std::string& text);
