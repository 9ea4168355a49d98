// Proof that the sanitizer build's leak check still fails a program whose own code leaks, under the
// suppressions that the windowed tests use: it runs itself with "--leak" and passes only when that
// run fails with the leak reported.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kLeakSize = 4242;  // a size that nothing else leaks
void* volatile sink = nullptr;

[[gnu::noinline]] void leakOnPurpose() {
  sink = std::malloc(kLeakSize);
  sink = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--leak") == 0) {
    leakOnPurpose();
    return 0;
  }
  std::string command = std::string("'") + argv[0] + "' --leak 2>&1";
  std::FILE* run = popen(command.c_str(), "r");
  if (run == nullptr) return 2;
  std::string output;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, run)) > 0;) output.append(buf, n);
  int status = pclose(run);
  const std::string report = "Direct leak of " + std::to_string(kLeakSize) + " byte(s)";
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && output.find(report) != std::string::npos) {
    std::printf("the deliberate leak was caught\n");
    return 0;
  }
  std::printf("the leak check let a deliberate leak pass (status %d):\n%s\n", status, output.c_str());
  return 1;
}
