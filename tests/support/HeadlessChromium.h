// Headless Chromium for the tests of the web pages a player opens: the page's DOM as the browser
// serialises it once loaded, and a screenshot of it, each from a run of its own with a fresh
// profile, no network of its own (no updates, sync or background fetches) and the sandbox off only
// for root, where it cannot start.
#pragma once

#include <string>
#include <vector>

#include "support/GameWindow.h"

class HeadlessChromium {
 public:
  // The setting VQ4_CHROMIUM, else "chromium" or "chromium-browser" on PATH; empty when absent.
  static std::string find();

  // Its profiles and outputs go into the folder.
  HeadlessChromium(std::string executable, std::string folder);

  // Empty when the run failed; its standard error then stands in lastError().
  std::string dumpDom(const std::string& url);
  Screenshot screenshot(const std::string& url, int width, int height);
  const std::string& lastError() const { return error; }

 private:
  // One run with the common flags and these; true when it ended well within the time.
  bool run(const std::vector<std::string>& flags, const std::string& url, const std::string& output);

  std::string executable, folder, error;
  int runs = 0;
};
