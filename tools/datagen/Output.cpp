#include "Output.h"

#include <stdexcept>

// Placeholders until the project's image writers and archive packer are merged.
void writeImageFile(const std::string&, const Picture&, int) {}

void packArchive(const std::string&, const std::vector<Member>&) {}
