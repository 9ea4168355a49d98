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
  build({a, b});
}

VethCable::VethCable(const std::string& inFolder, const Machine& a, const Machine& b, const Machine& c)
    : folder(inFolder) {
  build({a, b, c});
}

void VethCable::build(const std::vector<Machine>& wanted) {
  const char* const names[] = {"a", "b", "c"};
  machines.push_back(std::make_unique<Process>(
      "/usr/bin/unshare", std::vector<std::string>{"-rn", "sh", "-c", kWait, names[0]}, folder));
  if (!standsOrEnded(folder + "/ready-a", *machines[0])) {
    why = "no user and network namespace of our own here (unshare -rn): " + machines[0]->wait(1).err;
    return;
  }
  // The others' network namespaces belong to the first one's user namespace, whose root may then
  // join them by cables.
  for (size_t i = 1; i < wanted.size(); ++i) {
    std::vector<std::string> args = enter(0);
    args.erase(args.begin());
    for (const char* arg : {"/usr/bin/unshare", "-n", "sh", "-c", kWait, names[i]}) args.emplace_back(arg);
    machines.push_back(std::make_unique<Process>("/usr/bin/nsenter", args, folder));
    if (!standsOrEnded(folder + "/ready-" + names[i], *machines[i])) {
      why = "no further network namespace here (unshare -n): " + machines[i]->wait(1).err;
      return;
    }
  }
  auto on = [this](int which, const std::string& commands) {
    std::string line;
    for (const std::string& arg : enter(which)) line += arg + " ";
    return runShell(line + "sh -c '" + commands + "' 2>&1");
  };
  auto cableTo = [this](int which, const std::string& near, const std::string& far) {
    return "ip link add " + near + " type veth peer name " + far + " netns " + std::to_string(machine(which));
  };
  std::string first;
  if (wanted.size() == 2) {
    first = cableTo(1, "vq4a", "vq4b") + " && " + addresses("vq4a", wanted[0], "vq4x");
  } else {
    first = "ip link add vq4s type bridge && " + cableTo(1, "vq4a", "vq4b") + " && " +
            cableTo(2, "vq4c", "vq4d") +
            " && ip link set vq4a master vq4s && ip link set vq4a up && ip link set vq4c master vq4s && " +
            "ip link set vq4c up && " + addresses("vq4s", wanted[0], "vq4x");
  }
  ShellRun made = on(0, first);
  std::string output = made.output;
  const char* const ends[] = {"", "vq4b", "vq4d"};
  const char* const others[] = {"", "vq4y", "vq4z"};
  for (size_t i = 1; i < wanted.size() && made.code == 0; ++i) {
    made = on(static_cast<int>(i), addresses(ends[i], wanted[i], others[i]));
    output += made.output;
  }
  if (made.code != 0) why = "no veth cable here (ip link add): " + output;
}

VethCable::~VethCable() {
  // The first machine's namespaces hold the others': it goes last.
  while (!machines.empty()) machines.pop_back();
}

pid_t VethCable::machine(int which) const {
  return machines.at(static_cast<size_t>(which))->pid();
}

std::vector<std::string> VethCable::enter(int which) const {
  return {"/usr/bin/nsenter",       "-t", std::to_string(machine(which)), "-U", "-n",
          "--preserve-credentials", "--"};
}
