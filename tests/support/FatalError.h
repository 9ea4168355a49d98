// Fatal errors that a test (or a fuzz target) survives: while a ThrowOnFatal lives, the fatal path
// throws FatalError with the full message instead of ending the process.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/ErrorManager.h"

struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ThrowOnFatal {
 public:
  ThrowOnFatal() {
    ErrorManager::setTestHook([](const std::string& message) { throw FatalError(message); });
  }
  ~ThrowOnFatal() { ErrorManager::setTestHook(nullptr); }
  ThrowOnFatal(const ThrowOnFatal&) = delete;
  ThrowOnFatal& operator=(const ThrowOnFatal&) = delete;
};

// The message of the fatal error that f raises; empty when it raises none.
template <class F>
std::string fatalMessage(F&& f) {
  ThrowOnFatal hook;
  try {
    f();
  } catch (const FatalError& e) {
    return e.what();
  }
  return {};
}
