// A running engine for unit tests: a fresh temporary folder as working directory and data folder,
// the engine root, and a game-wide object without its start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TestEngine {
 public:
  // The configuration file starts as the given text (INI lines), else empty.
  explicit TestEngine(const std::string& configText = "");
  ~TestEngine();
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  // The whole text of a file in the temporary folder; empty when it does not exist.
  std::string readFile(const std::string& name) const;
  const std::string& folder() const { return dir; }

 private:
  std::string dir;
  std::string oldCwd;
};

// The whole content of a file; empty when it does not exist.
std::string readWhole(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);
// Creates or replaces the file with the bytes.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// How often the part stands in the text (a log, say), without overlaps.
size_t occurrences(const std::string& text, const std::string& part);

// A temporary folder that is removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return dir; }

 private:
  std::string dir;
};
