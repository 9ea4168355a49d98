/*
 * Computes 64-bit SipHash values through OpenSSL's EVP_MAC interface. The constructor fetches the
 * algorithm and prepares one context, which each hash then restarts with the stored key. Whichever
 * set-up step fails, the context pointer ends up null, and that alone makes usable() false.
 */
#include "platform/KeyedHash.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include "platform/Sys.h"

namespace plat::crypto {

struct KeyedHash::Context {
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* ctx = nullptr;
  ~Context() {
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
  }
};

KeyedHash::KeyedHash(const Key& k) : key(k), context(std::make_unique<Context>()) {
  context->mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
  if (context->mac != nullptr) context->ctx = EVP_MAC_CTX_new(context->mac);
  size_t size = 8;
  // The library's SipHash gives 16 bytes unless told otherwise, and the call operator accepts
  // exactly 8.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
  if (context->ctx != nullptr && EVP_MAC_init(context->ctx, key.data(), key.size(), params) != 1) {
    EVP_MAC_CTX_free(context->ctx);
    context->ctx = nullptr;
  }
}

KeyedHash::~KeyedHash() = default;

KeyedHash::Key KeyedHash::randomKey() {
  Key key{};
  for (size_t i = 0; i < key.size(); i += 4) {
    const uint32_t r = sys::secureRandom32();
    // Lowest byte first: 0x04030201 fills four places with 1, 2, 3, 4.
    for (size_t k = 0; k < 4; ++k) key[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  return key;
}

bool KeyedHash::usable() const {
  return context->ctx != nullptr;
}

// Const, yet it rewrites the context, so two threads must not hash with one object at once.
uint64_t KeyedHash::operator()(const uint8_t* data, size_t size) const {
  if (!usable()) return 0;
  // A fresh start under the same key for every value; the size set at construction stays.
  uint8_t out[8] = {};
  size_t length = 0;
  if (EVP_MAC_init(context->ctx, key.data(), key.size(), nullptr) != 1 ||
      EVP_MAC_update(context->ctx, data, size) != 1 ||
      EVP_MAC_final(context->ctx, out, &length, sizeof out) != 1 || length != sizeof out)
    return 0;
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | out[i];
  return value;
}

}  // namespace plat::crypto
