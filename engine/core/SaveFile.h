// The one way the program writes its own files: to a temporary file beside the old one, synced and
// renamed over it. A failure keeps the old file and leaves one line in the log, or on standard
// error once the log is closed (the profiles and the settings are saved after the engine is gone).
#pragma once

#include <cstddef>
#include <string>

// `function` names the caller in the line, as the log's lines do.
bool saveFile(const std::string& function, const std::string& path, const void* data, size_t size);
// The line of a file that is not saved, where saveFile puts its own.
void noteSaveProblem(const std::string& function, const std::string& text);
