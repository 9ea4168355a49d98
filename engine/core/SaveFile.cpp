/*
 * Writes a file atomically and turns a failure into one readable line, sent to the logger while
 * the engine and its log exist and to standard error otherwise.
 */
#include "engine/core/SaveFile.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "platform/Fs.h"

bool saveFile(const std::string& function, const std::string& path, const void* data, size_t size) {
  int error = 0;
  if (plat::fs::writeFileAtomic(path, data, size, &error)) return true;
  noteSaveProblem(function,
                  "Could not save " + path + " (" + std::strerror(error) + "); the old file is kept.");
  return false;
}

void noteSaveProblem(const std::string& function, const std::string& text) {
  // The text goes through "%s" so that a percent sign in a path is not taken as a format.
  if (kiv != nullptr && kiv->pLogger != nullptr)
    Logger::logFrom(function, "%s", text.c_str());
  else
    std::fprintf(stderr, "%s(): %s\n", function.c_str(), text.c_str());
}
