#include "support/VethCable.h"

#include <filesystem>

#include "support/Poll.h"
#include "support/Process.h"

namespace {

// The namespace's process, "ready-<name>" in the folder once its shell runs there; then it waits.
const char* const kWait = "touch \"ready-$0\" && exec sleep 900";

bool standsOrEnded(const std::string& flag, Process& p) {
  return pollUntil([&] { return std::filesystem::exists(flag) || !p.running(); });
}

// The commands that give a machine its cable end and its other network, if any.
std::string addresses(const std::string& end, const VethCable::Machine& m, const std::string& other) {
  std::string s =
      "ip link set lo up && ip addr add " + m.cable + " dev " + end + " && ip link set " + end + " up";
  if (!m.otherNetwork.empty())
    s += " && ip link add " + other + " type veth peer name " + other + "p && ip addr add " + m.otherNetwork +
         " dev " + other + " && ip link set " + other + "p up && ip link set " + other + " up";
  return s;
}

}  // namespace

VethCable::VethCable(const std::string& inFolder, const Machine& a, const Machine& b) : folder(inFolder) {
  first = std::make_unique<Process>("/usr/bin/unshare",
                                    std::vector<std::string>{"-rn", "sh", "-c", kWait, "a"}, folder);
  if (!standsOrEnded(folder + "/ready-a", *first)) {
    why = "no user and network namespace of our own here (unshare -rn): " + first->wait(1).err;
    return;
  }
  // The second machine's network namespace belongs to the first one's user namespace, whose root
  // may then join the two by a cable.
  std::vector<std::string> second_args = enter(0);
  second_args.erase(second_args.begin());
  for (const char* arg : {"/usr/bin/unshare", "-n", "sh", "-c", kWait, "b"}) second_args.emplace_back(arg);
  second = std::make_unique<Process>("/usr/bin/nsenter", second_args, folder);
  if (!standsOrEnded(folder + "/ready-b", *second)) {
    why = "no second network namespace here (unshare -n): " + second->wait(1).err;
    return;
  }
  auto on = [this](int which, const std::string& commands) {
    std::string line;
    for (const std::string& arg : enter(which)) line += arg + " ";
    return runShell(line + "sh -c '" + commands + "' 2>&1");
  };
  const ShellRun cable = on(0, "ip link add vq4a type veth peer name vq4b netns " +
                                   std::to_string(machine(1)) + " && " + addresses("vq4a", a, "vq4x"));
  const ShellRun other = cable.code == 0 ? on(1, addresses("vq4b", b, "vq4y")) : ShellRun{};
  if (cable.code != 0 || other.code != 0)
    why = "no veth cable here (ip link add): " + cable.output + other.output;
}

VethCable::~VethCable() = default;

pid_t VethCable::machine(int which) const {
  return (which == 0 ? first : second)->pid();
}

std::vector<std::string> VethCable::enter(int which) const {
  return {"/usr/bin/nsenter",       "-t", std::to_string(machine(which)), "-U", "-n",
          "--preserve-credentials", "--"};
}
