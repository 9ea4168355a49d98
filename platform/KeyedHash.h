// A keyed hash of a few bytes (SipHash-2-4, 64 bits, by the system's crypto library): only the
// holder of the key can compute it, and the same key and bytes give the same value everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::crypto {

class KeyedHash {
 public:
  static constexpr size_t KEY_SIZE = 16;
  using Key = std::array<uint8_t, KEY_SIZE>;

  explicit KeyedHash(const Key& key);
  // A key from the system's secure random source (which the fuzz engine seeds).
  static Key randomKey();
  ~KeyedHash();
  KeyedHash(const KeyedHash&) = delete;
  KeyedHash& operator=(const KeyedHash&) = delete;

  // False when the library has no SipHash to give; every hash is 0 then.
  bool usable() const;
  // The hash's 8 bytes read little-endian, as the algorithm's reference gives them; 0 when the
  // library fails.
  uint64_t operator()(const uint8_t* data, size_t size) const;

 private:
  struct Context;
  Key key;
  std::unique_ptr<Context> context;
};

}  // namespace plat::crypto
