/*
 * Gives a test a directory of its own, runs the copied game in it and answers questions about the
 * log written there. The methods pass their own folder to the free functions, which go back to the
 * file for each question, so no log text is kept between calls. Waiting is done by polling that
 * file.
 */
#include "support/GameFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "support/Poll.h"

GameFolder::GameFolder(const std::string& prefix, const std::string& executable) {
  std::string name = "/tmp/" + prefix + ".XXXXXX";
  // mkdtemp replaces the X's in the buffer itself, so name holds the real folder only after this
  // call.
  if (mkdtemp(name.data()) == nullptr) std::abort();
  path = name;
  if (!executable.empty()) exe = copyExecutable(path, executable);
}

GameFolder::~GameFolder() {
  if (testing::Test::HasFailure()) {
    std::printf("The game's folder stays: %s\n", path.c_str());
    return;
  }
  std::error_code ec;
  // With the error code, a folder that can't be removed does not throw out of the destructor.
  std::filesystem::remove_all(path, ec);
}

std::unique_ptr<Process> GameFolder::startGame() const {
  return std::make_unique<Process>(
      exe, std::vector<std::string>{}, path,
      std::vector<std::string>{"PLAT_MSGBOX=log", "PLAT_BROWSER=log", kHoldOpening});
}

std::string GameFolder::log() const {
  return logIn(path);
}

bool GameFolder::logged(const std::string& line, double seconds) const {
  return loggedIn(path, line, seconds);
}

int GameFolder::timesLogged(const std::string& line) const {
  return timesIn(log(), line);
}

bool GameFolder::loggedTimes(const std::string& line, int times, double seconds) const {
  return loggedTimesIn(path, line, times, seconds);
}

std::string logIn(const std::string& folder) {
  return readTextFile(folder + "/VQ4Yorn.log");
}

bool loggedIn(const std::string& folder, const std::string& line, double seconds) {
  return waitForFile(folder + "/VQ4Yorn.log", line, seconds);
}

bool loggedTimesIn(const std::string& folder, const std::string& line, int times, double seconds) {
  return pollUntil([&] { return timesIn(logIn(folder), line) >= times; }, seconds, std::chrono::milliseconds(100));
}

int timesIn(const std::string& text, const std::string& line) {
  int found = 0;
  // Moving on by one counts overlapping matches too: "aa" stands twice in "aaa".
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++found;
  return found;
}

std::string firstMissing(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    // The line break anchors the end of a match, not its start. Since at moves on by the line
    // alone, the next search begins at that break: in "a\r\nb\r\n", "a" leaves at = 1 and "b" is
    // found at 3.
    at = log.find(line + "\r\n", at);
    if (at == std::string::npos) return line;
    at += line.size();
  }
  return {};
}
