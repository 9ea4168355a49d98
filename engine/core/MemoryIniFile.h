// The small INI texts that describe a texture's skins: every "key=value" line stored under
// "section.key". No comments and no trimming around "=": what stands before the first "=" is the
// key, what follows it the value; any other non-blank line names a section by its text without
// the first and last characters.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/MemoryFile.h"

class MemoryIniFile : public MemoryFile {
 public:
  explicit MemoryIniFile(const std::string& fileName);
  explicit MemoryIniFile(const std::vector<uint8_t>& bytes);
  ~MemoryIniFile() override;

  static std::string makeKey(const std::string& section, const std::string& key);
  bool hasKey(const std::string& section, const std::string& key) const;
  // Missing: fatal.
  const std::string& getString(const std::string& section, const std::string& key) const;
  // The value's leading number truncated toward zero; 0 when it does not begin with one.
  int32_t getInt(const std::string& section, const std::string& key) const;

  int32_t sectionCount = 0;

 private:
  void parse();

  std::unordered_map<std::string, std::string> values;
};
