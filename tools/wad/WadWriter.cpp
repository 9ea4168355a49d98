/*
 * Builds the archive in memory: a count, a directory of fixed-size entries, then the members'
 * bytes. packFolder reads and sorts a folder's files and passes them to buildWad, which fills each
 * entry as it appends that member's data. A refused member throws, so no partial archive comes
 * back.
 */
#include "tools/wad/WadWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/WadEntry.h"

namespace {

// Overwrites four bytes already in the buffer, lowest first: 0x01020304 becomes 04 03 02 01.
void putLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> buildWad(const std::vector<WadMember>& members) {
  const size_t directoryEnd = WadEntry::COUNT_SIZE + members.size() * WadEntry::SIZE;
  size_t total = directoryEnd;
  for (const WadMember& m : members) total += m.data.size();
  // With the total in range, the 32-bit casts of count, offsets and sizes below lose nothing.
  if (members.size() > INT32_MAX || total > INT32_MAX) throw std::invalid_argument("archive too large");

  std::vector<uint8_t> out(directoryEnd);
  putLE32(out, 0, static_cast<uint32_t>(members.size()));
  size_t entry = WadEntry::COUNT_SIZE;
  for (const WadMember& m : members) {
    if (m.name.size() >= WadEntry::NAME_SIZE || m.name.find('\0') != std::string::npos)
      throw std::invalid_argument("archive member name too long: " + m.name);
    // The reader takes bit 7 of the stored first byte as the mark of a masked name, so such a name
    // reads back wrong either way.
    if (!m.name.empty() && (static_cast<uint8_t>(m.name[0]) & 0x80))
      throw std::invalid_argument("archive member name begins with a byte over 127: " + m.name);
    std::copy(m.name.begin(), m.name.end(), out.begin() + static_cast<std::ptrdiff_t>(entry));
    // The zero padding is masked too, so the name's end shows only after unmasking.
    if (m.masked)
      for (int k = 0; k < WadEntry::NAME_SIZE; ++k) out[entry + k] ^= WadEntry::NAME_MASK;
    // The data is appended next, so the buffer's present size is its offset.
    putLE32(out, entry + WadEntry::NAME_SIZE, static_cast<uint32_t>(out.size()));
    putLE32(out, entry + WadEntry::NAME_SIZE + 4, static_cast<uint32_t>(m.data.size()));
    out.insert(out.end(), m.data.begin(), m.data.end());
    entry += WadEntry::SIZE;
  }
  return out;
}

std::vector<uint8_t> packFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<WadMember> members;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    WadMember m;
    m.name = fs::relative(e.path(), folder).generic_string();
    std::ifstream in(e.path(), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + e.path().string());
    m.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    members.push_back(std::move(m));
  }
  // Directory iteration has no set order; sorting keeps the output repeatable.
  std::sort(members.begin(), members.end(),
            [](const WadMember& a, const WadMember& b) { return a.name < b.name; });
  return buildWad(members);
}
