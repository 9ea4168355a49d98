// Makes the data set: every member that data/manifest.txt names, packed into the archive, a
// contact sheet of the textures, and the desktop icons at each size given.
// Usage: vq4data DATA_DIR OUT_DIR [ICON_SIZE...]
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <thread>

#include "Art.h"
#include "Audio.h"
#include "ContactSheet.h"
#include "Fonts.h"
#include "Icons.h"
#include "Images.h"
#include "Manifest.h"
#include "Output.h"

namespace fs = std::filesystem;

namespace {

// Binary mode matters because encoded sound goes through here as well as text. The check after
// writing also catches a file that did not open.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Each worker takes the next index from the shared counter, so each job runs once. A failed job
// does not stop the others; their messages are joined in job order and thrown at the end. Jobs may
// overlap in time, so they must not write to the same data.
void runAll(const std::vector<std::function<void()>>& jobs) {
  std::atomic<size_t> next{0};
  std::vector<std::string> errors(jobs.size());
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      try {
        jobs[i]();
      } catch (const std::exception& e) {
        // Each job has its own slot, so no lock is needed. An exception that is not a
        // std::exception would leave the thread and end the program.
        errors[i] = e.what();
      }
    }
  };
  std::vector<std::thread> threads;
  // hardware_concurrency may return 0 when the count is not known.
  unsigned n = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::string all;
  for (const auto& e : errors)
    if (!e.empty()) all += e + "\n";
  if (!all.empty()) throw std::runtime_error(all);
}

void checkSkinsInside(const ImageSpec& image) {
  for (const auto& s : image.skins)
    if (s.left < 0 || s.top < 0 || s.left + s.width > image.width || s.top + s.height > image.height)
      throw std::runtime_error(image.file + ": a skin lies outside the image");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: vq4data DATA_DIR OUT_DIR [ICON_SIZE...]\n";
    return 2;
  }
  try {
    // Comes before the jobs, because drawing routines such as drawSvg read the data folder from
    // there.
    setDataDir(argv[1]);
    const fs::path out = argv[2];
    const fs::path stage = out / "members";
    Manifest manifest = readManifest(std::string(argv[1]) + "/manifest.txt");
    fs::remove_all(stage);  // no member of an earlier run may linger

    // Sized in full before the jobs start: each job fills its own element, and the contact sheet
    // later keeps pointers to them, so neither vector may grow.
    std::vector<Picture> pictures(manifest.images.size());
    std::vector<FontTexture> fonts(manifest.fonts.size());
    std::vector<std::function<void()>> jobs;
    auto image = [&](size_t i) {
      const ImageSpec& spec = manifest.images[i];
      checkSkinsInside(spec);
      pictures[i] = renderImage(spec);
      writeImageFile((stage / spec.file).string(), pictures[i],
                     static_cast<int>(spec.params.num("jpeg", 90)));
      std::string ini = skinDescription(spec);
      if (!ini.empty()) writeText(stage / (spec.file + ".ini"), ini);
    };
    auto font = [&](size_t i) {
      fonts[i] = renderFont(manifest.fonts[i]);
      // A font's layout exists only once it is rendered, so this check follows renderFont, whereas
      // an image is checked before the work.
      checkSkinsInside(fonts[i].layout);
      writeImageFile((stage / fonts[i].layout.file).string(), fonts[i].picture, 0);
      writeText(stage / (fonts[i].layout.file + ".ini"), fonts[i].ini);
    };
    // Music first: the longest jobs start early.
    for (const auto& spec : manifest.music)
      jobs.push_back([&] {
        writeText(stage / spec.file, encodeOgg(renderMusic(spec), spec.params.num("quality", 0), spec.file));
      });
    // All fonts share one job and so are made one after another, never side by side.
    jobs.push_back([&] {
      for (size_t i = 0; i < manifest.fonts.size(); ++i) font(i);
    });
    // The index is captured by value because it has changed by the time the job runs. The other
    // jobs refer to manifest elements, which outlive runAll.
    for (size_t i = 0; i < manifest.images.size(); ++i) jobs.push_back([&, i] { image(i); });
    for (const auto& spec : manifest.sounds)
      jobs.push_back([&] {
        writeText(stage / spec.file,
                  encodeOgg(renderSound(spec), spec.params.num("quality", 0.4), spec.file));
      });
    // Folders first: the jobs write into them side by side.
    for (const auto& spec : manifest.images) fs::create_directories((stage / spec.file).parent_path());
    // The font job writes to layout.file, so that name must lie in a folder made here.
    for (const auto& spec : manifest.fonts) fs::create_directories((stage / spec.file).parent_path());
    for (const auto& spec : manifest.sounds) fs::create_directories((stage / spec.file).parent_path());
    for (const auto& spec : manifest.music) fs::create_directories((stage / spec.file).parent_path());
    runAll(jobs);

    std::set<std::string> seen;
    // Two members of one name would have overwritten each other in the stage folder; throwing here
    // stops the run before the archive is packed.
    auto add = [&](const std::string& name) {
      if (!seen.insert(name).second) throw std::runtime_error("member twice: " + name);
    };
    std::vector<SheetEntry> sheet;
    for (size_t i = 0; i < fonts.size(); ++i) {
      add(fonts[i].layout.file);
      add(fonts[i].layout.file + ".ini");
      sheet.push_back({&fonts[i].layout, &fonts[i].picture});
    }
    for (size_t i = 0; i < manifest.images.size(); ++i) {
      const ImageSpec& spec = manifest.images[i];
      add(spec.file);
      // An image has a description only when skinDescription returned text, so the file itself
      // tells; a font's is always written.
      if (fs::exists(stage / (spec.file + ".ini"))) add(spec.file + ".ini");
      sheet.push_back({&spec, &pictures[i]});
    }
    for (const auto& spec : manifest.music) add(spec.file);
    for (const auto& spec : manifest.sounds) add(spec.file);
    packArchive((out / "VQ4Yorn.dat").string(), stage.string());
    writeContactSheet((out / "contact-sheet.png").string(), sheet);
    std::vector<int> iconSizes;
    for (int i = 3; i < argc; ++i) iconSizes.push_back(std::atoi(argv[i]));
    // Clears icons of sizes that an earlier run was asked for and this one is not.
    fs::remove_all(out / "icons");
    writeIcons((out / "icons").string(), "vq4yorn", iconSizes);
  } catch (const std::exception& e) {
    std::cerr << "vq4data: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
