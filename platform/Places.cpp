/*
 * Settles once where the program's files are and keeps the answer in two folder strings that the
 * other functions read. An empty share folder is itself the mark of a build tree run, so the
 * lookups also work when nothing was settled. The strings have no lock, so settling must not
 * overlap with lookups from other threads.
 */
#include "platform/Places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/Sys.h"

// The install rules' share folder relative to the executable's.
#ifndef VQ4_SHARE_FROM_BIN
#define VQ4_SHARE_FROM_BIN "../share/vq4yorn"
#endif

namespace plat::places {

namespace {

constexpr const char* kArchive = "VQ4Yorn.dat";
constexpr const char* kFolderName = "vq4yorn";

std::string shareFolder;     // with "/" when installed, else empty
std::string userDataFolder;  // with "/" when installed and a home was found, else empty

// Works on the text alone: "/usr/bin/../share/vq4yorn" becomes "/usr/share/vq4yorn/". An empty
// path stays empty instead of turning into the root folder.
std::string withSlash(const std::filesystem::path& p) {
  std::string s = p.lexically_normal().string();
  return s.empty() || s.back() == '/' ? s : s + "/";
}

std::string homeFolder() {
  std::string home = sys::getEnv("HOME");
  if (!home.empty()) return home;
  const passwd* pw = getpwuid(geteuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

std::string xdgDataFolder() {
  // The base directory rules ignore a relative value.
  std::string base = sys::getEnv("XDG_DATA_HOME");
  if (base.empty() || base[0] != '/') {
    const std::string home = homeFolder();
    if (home.empty()) return {};
    base = home + "/.local/share";
  }
  return withSlash(std::filesystem::path(base) / kFolderName);
}

}  // namespace

// Both folders are cleared first, so each early return leaves the build tree's places.
void settleFor(const std::string& exePath) {
  shareFolder.clear();
  userDataFolder.clear();
  if (exePath.empty()) return;
  const std::filesystem::path share = std::filesystem::path(exePath).parent_path() / VQ4_SHARE_FROM_BIN;
  std::error_code ec;
  // With the error code overload a failed check does not throw; it counts as not installed.
  if (!std::filesystem::is_regular_file(share / kArchive, ec)) return;
  shareFolder = withSlash(share);
  userDataFolder = xdgDataFolder();
}

bool installed() {
  return !shareFolder.empty();
}

std::string sharedFile(const std::string& name) {
  return shareFolder + name;
}

std::string documentFolder() {
  if (installed()) return shareFolder;
  const std::string exe = sys::exePath();
  const size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string dataFolder() {
  const std::string chosen = sys::getEnv("U3_APP_DATA_PATH");
  if (!chosen.empty()) return chosen + "/";
  return userDataFolder.empty() ? std::string("./") : userDataFolder;
}

std::string outputFolder() {
  return installed() ? dataFolder() : std::string();
}

bool makeDataFolder(int* error) {
  // A folder chosen through the environment is not created here.
  if (userDataFolder.empty() || !sys::getEnv("U3_APP_DATA_PATH").empty()) return true;
  std::string made;
  for (const auto& part : std::filesystem::path(userDataFolder)) {
    made = (std::filesystem::path(made) / part).string();
    if (part == "/" || part.empty()) continue;
    // Parents that exist already report EEXIST and keep their own mode; 0700 goes only to folders
    // made here.
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = errno;
      return false;
    }
  }
  struct stat st {};
  if (stat(userDataFolder.c_str(), &st) != 0) {
    *error = errno;
    return false;
  }
  // EEXIST is also reported for a plain file of that name, so the type is checked at the end. stat
  // follows links, so a link to a folder passes.
  if (!S_ISDIR(st.st_mode)) {
    *error = ENOTDIR;
    return false;
  }
  return true;
}

}  // namespace plat::places
