// The one fatal path. Every failed assertion, failed platform call and explicit error ends here:
// a crash screenshot, the message in the log, a message box, the crash log, and the exit. A setup
// mistake ends beside it, without the crash evidence.
#pragma once

#include <string>

#include "engine/core/RuntimeClass.h"
#include "platform/Result.h"

class ErrorManager : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  ErrorManager();
  ~ErrorManager() override;

  // printf-style; never returns.
  [[noreturn]] static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // A mistake in how the program was set up (its data archive missing or damaged), not a fault of
  // its own: the message in the log, on standard error and in a box, then the exit with code 1. No
  // crash evidence is left, so the next start offers no crash report.
  [[noreturn]] static void setupError(const std::string& message);

  // Tests only: called with the message before the fatal path runs; a hook that throws keeps
  // the process alive. Null restores the normal path.
  using TestHook = void (*)(const std::string& message);
  static void setTestHook(TestHook hook);
};

// "S_OK" for codes that are not negative, else "%s (0x%08x)" with the code's name.
std::string hresultToString(plat::Result r);

namespace kivdetail {
// "Class::method" out of the compiler's full function signature.
std::string functionName(const char* prettyFunction);
// "engine\Name", "game\Name", "language\Name" or "Name" out of a source path relative to the
// source root (the build strips the root from __FILE__).
std::string sourceName(const char* file);

[[noreturn]] void failStatement(const std::string& errorText, const char* statement,
                                const std::string& function, const std::string& source, int line);
[[noreturn]] void failExplicit(const std::string& function, const std::string& source, int line,
                               const char* format, ...) __attribute__((format(printf, 4, 5)));
}  // namespace kivdetail

#define KIV_FUNCTION (kivdetail::functionName(__PRETTY_FUNCTION__))
#define KIV_SOURCE (kivdetail::sourceName(__FILE__))

// The line a fatal text shows: the source line, unless KIV_AT_LINE names another.
inline constexpr int kivFixedLine_ = 0;
#define KIV_LINE (kivFixedLine_ != 0 ? kivFixedLine_ : __LINE__)
// The fatal macro inside reports the line its text is known by, whatever line it stands on:
// KIV_AT_LINE(147, KIV_ERROR("Unknown weapon type.")).
#define KIV_AT_LINE(line, fatal)                         \
  do {                                                   \
    [[maybe_unused]] constexpr int kivFixedLine_ = line; \
    fatal;                                               \
  } while (0)

// Assertions stay active in every build. KIV_ASSERT_AS names the statement as the error text shows it.
#define KIV_ASSERT_AS(cond, statementText)                                                              \
  do {                                                                                                  \
    if (!(cond))                                                                                        \
      kivdetail::failStatement("Assertion failed.", statementText, KIV_FUNCTION, KIV_SOURCE, KIV_LINE); \
  } while (0)
#define KIV_ASSERT(cond) KIV_ASSERT_AS(cond, #cond)

// A platform call whose result must not be a failure; the statement text is what the error shows.
#define KIV_CHECK(result, statementText)                                                             \
  do {                                                                                               \
    plat::Result kivResult_ = (result);                                                              \
    if (plat::failed(kivResult_))                                                                    \
      kivdetail::failStatement(hresultToString(kivResult_), statementText, KIV_FUNCTION, KIV_SOURCE, \
                               KIV_LINE);                                                            \
  } while (0)

#define KIV_ERROR(...) kivdetail::failExplicit(KIV_FUNCTION, KIV_SOURCE, KIV_LINE, __VA_ARGS__)
