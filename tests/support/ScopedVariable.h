// An environment variable of the process set for a test, and put back as it was after it.
#pragma once

#include <cstdlib>
#include <string>

struct ScopedVariable {
  ScopedVariable(const char* name, const char* value) : name(name) {
    if (const char* v = std::getenv(name)) saved = v, had = true;
    setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (had)
      setenv(name, saved.c_str(), 1);
    else
      unsetenv(name);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  const char* name;
  std::string saved;
  bool had = false;
};
