/*
 * Reads environment variables for the tests, checking each name against the table first.
 */
#include "engine/core/TestEnvironment.h"

#include <cstring>

#include "engine/core/ErrorManager.h"
#include "platform/Sys.h"

namespace testenv {

std::string text(const char* name) {
  bool listed = false;
  for (const Variable& v : kVariables) listed = listed || std::strcmp(v.name, name) == 0;
  if (!listed) KIV_ERROR("The environment variable %s is not a test setting.", name);
  return plat::sys::getEnv(name);
}

bool isSet(const char* name) {
  // A variable set to an empty text counts as not set.
  return !text(name).empty();
}

}  // namespace testenv
