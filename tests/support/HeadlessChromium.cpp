/*
 * Runs the browser once for each page asked for and turns what it leaves on disk into a string or
 * a Screenshot. Both public calls choose an output file, pass their special flags to run and read
 * the file back if the run succeeded. The counter runs numbers the profiles and outputs, which
 * keeps the runs of one object apart. Two objects sharing a folder would use the same names.
 */
#include "support/HeadlessChromium.h"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/Process.h"

namespace {

// A browser's start takes seconds; on a loaded machine many.
constexpr double kPatience = 180;

// The PNG file as a screenshot (0xRRGGBB, rows from the top); empty when it is none.
Screenshot readPng(const std::string& path) {
  Screenshot s;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return s;
  // Set after the header is read, this has libpng convert whatever the file holds to three bytes a
  // pixel. The row stride of 0 below means rows without padding, so pixel i starts at byte 3 * i.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return s;
  }
  s.width = static_cast<int>(image.width);
  s.height = static_cast<int>(image.height);
  s.name = path;
  s.pixels.resize(static_cast<size_t>(s.width) * s.height);
  for (size_t i = 0; i < s.pixels.size(); ++i)
    s.pixels[i] =
        static_cast<uint32_t>(rgb[3 * i]) << 16 | static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return s;
}

}  // namespace

std::string HeadlessChromium::find() {
  // A value that is set decides alone: if it can't be executed the answer is empty and PATH is not
  // searched. An empty value counts as unset.
  if (const char* set = std::getenv("VQ4_CHROMIUM"); set != nullptr && *set != '\0')
    return access(set, X_OK) == 0 ? set : "";
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  // The name is the outer loop, so "chromium" in a late folder wins over "chromium-browser" in an
  // early one.
  for (const char* name : {"chromium", "chromium-browser"}) {
    size_t start = 0;
    // For "/usr/bin:/bin" start goes 0, 9, 14 and stops past the size of 13. Empty entries are
    // skipped by the test of end > start.
    while (start <= folders.size()) {
      size_t end = folders.find(':', start);
      if (end == std::string::npos) end = folders.size();
      const std::string candidate = folders.substr(start, end - start) + "/" + name;
      if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
  }
  return "";
}

HeadlessChromium::HeadlessChromium(std::string executable, std::string folder)
    : executable(std::move(executable)), folder(std::move(folder)) {}

bool HeadlessChromium::run(const std::vector<std::string>& flags, const std::string& url,
                           const std::string& output) {
  const std::string profile = folder + "/chromium-profile-" + std::to_string(++runs);
  std::filesystem::create_directories(profile);
  // The shell takes the first argument after its script as $0, here the browser, and the rest as
  // "$@". The exec puts the browser in the shell's place, so the exit code and the time limit are
  // the browser's own. Its standard output goes to the file, while standard error is left for
  // Process to collect.
  std::vector<std::string> args = {"-c",
                                   "exec \"$0\" \"$@\" >'" + output + "'",
                                   executable,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back(url);
  const ProcessResult r = Process("/bin/sh", args, folder).wait(kPatience);
  error = r.err;
  return r.exitCode == 0;
}

std::string HeadlessChromium::dumpDom(const std::string& url) {
  // run raises the counter itself, so adding one here gives the output its profile's number:
  // dom-1.html goes with chromium-profile-1.
  const std::string output = folder + "/dom-" + std::to_string(runs + 1) + ".html";
  return run({"--dump-dom"}, url, output) ? readTextFile(output) : "";
}

Screenshot HeadlessChromium::screenshot(const std::string& url, int width, int height) {
  const std::string output = folder + "/page-" + std::to_string(runs + 1) + ".png";
  const std::string size = std::to_string(width) + "," + std::to_string(height);
  // The browser writes the picture itself through its flag, so its standard output is dropped.
  if (!run({"--hide-scrollbars", "--window-size=" + size, "--screenshot=" + output}, url, "/dev/null"))
    return {};
  return readPng(output);
}
