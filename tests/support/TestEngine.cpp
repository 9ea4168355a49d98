#include "support/TestEngine.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"

TempDir::TempDir() {
  char tmpl[] = "/tmp/vq4test.XXXXXX";
  char* d = mkdtemp(tmpl);
  dir = d != nullptr ? d : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TestEngine::TestEngine(const std::string& configText) {
  char tmpl[] = "/tmp/vq4engine.XXXXXX";
  char* d = mkdtemp(tmpl);
  dir = d != nullptr ? d : "/tmp";
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) != nullptr) oldCwd = cwd;
  if (chdir(dir.c_str()) != 0) std::abort();
  setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
  if (!configText.empty()) std::ofstream(dir + "/VQ4Yorn.cfg", std::ios::binary) << configText;
  global = new Global();
  new Kiv();
}

TestEngine::~TestEngine() {
  // The screens, then the resources go before the engine's devices, as the game-wide object's
  // teardown has them.
  global->deleteScreens();
  delete global->pResourceNode;
  global->pResourceNode = nullptr;
  delete kiv;
  kiv = nullptr;
  delete global;
  global = nullptr;
  unsetenv("U3_APP_DATA_PATH");
  if (!oldCwd.empty() && chdir(oldCwd.c_str()) != 0) std::abort();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::string s = readWhole(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string TestEngine::readFile(const std::string& name) const {
  Logger::flushNow();  // the log among them holds every line so far
  return readWhole(dir + "/" + name);
}
