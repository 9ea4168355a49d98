#include "tools/common/ServiceOptions.h"

#include <charconv>
#include <cmath>

#include "engine/net/NetAddress.h"
#include "platform/Net.h"

namespace {

bool wholeText(const std::string& text, const char* end, const std::from_chars_result& r) {
  return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

}  // namespace

bool ServiceOptions::readInteger(const std::string& text, int64_t low, int64_t high, int64_t* value) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  if (!wholeText(text, end, std::from_chars(text.data(), end, v)) || v < low || v > high) return false;
  *value = v;
  return true;
}

bool ServiceOptions::readDecimal(const std::string& text, double low, double high, double* value) {
  double v = 0.0;
  const char* end = text.data() + text.size();
  if (!wholeText(text, end, std::from_chars(text.data(), end, v, std::chars_format::fixed)) ||
      !std::isfinite(v) || v < low || v > high)
    return false;
  *value = v;
  return true;
}

bool ServiceOptions::readBytes(const std::string& text, uint64_t low, uint64_t high, uint64_t* value) {
  static const struct {
    char suffix;
    int shift;
  } kUnits[] = {{'K', 10}, {'M', 20}, {'G', 30}};
  std::string digits = text;
  int shift = 0;
  for (const auto& u : kUnits)
    if (!text.empty() && text.back() == u.suffix) {
      digits.pop_back();
      shift = u.shift;
    }
  uint64_t v = 0;
  const char* end = digits.data() + digits.size();
  if (!wholeText(digits, end, std::from_chars(digits.data(), end, v)) || v > (UINT64_MAX >> shift))
    return false;
  v <<= shift;
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

void ServiceOptions::add(const std::string& name, bool takesValue,
                         std::function<bool(const std::string&)> take) {
  other(name, takesValue,
        [take = std::move(take)](const std::string& value, std::string*) { return take(value); });
}

void ServiceOptions::other(const std::string& name, bool takesValue, Reader take) {
  options.push_back({name, takesValue, std::move(take)});
}

void ServiceOptions::flag(const std::string& name, bool* target) {
  add(name, false, [target](const std::string&) {
    *target = true;
    return true;
  });
}

void ServiceOptions::integer(const std::string& name, int64_t low, int64_t high, int64_t* target) {
  add(name, true, [=](const std::string& v) { return readInteger(v, low, high, target); });
}

void ServiceOptions::integer(const std::string& name, int low, int high, int* target) {
  add(name, true, [=](const std::string& v) {
    int64_t n = 0;
    if (!readInteger(v, low, high, &n)) return false;
    *target = static_cast<int>(n);
    return true;
  });
}

void ServiceOptions::decimal(const std::string& name, double low, double high, double* target) {
  add(name, true, [=](const std::string& v) { return readDecimal(v, low, high, target); });
}

void ServiceOptions::seconds(const std::string& name, double most, double* target) {
  add(name, true, [=](const std::string& v) {
    double s = 0.0;
    if (!readDecimal(v, 0.0, most, &s) || s <= 0.0) return false;
    *target = s;
    return true;
  });
}

void ServiceOptions::bytes(const std::string& name, uint64_t low, uint64_t high, uint64_t* target) {
  add(name, true, [=](const std::string& v) { return readBytes(v, low, high, target); });
}

void ServiceOptions::address(const std::string& name, std::string* target) {
  add(name, true, [target](const std::string& v) {
    uint32_t ip = 0;
    if (!plat::net::parseDottedQuad(v, &ip)) return false;
    *target = v;
    return true;
  });
}

void ServiceOptions::endpoint(const std::string& name, std::string* target) {
  add(name, true, [target](const std::string& v) {
    // The reader of the game's settings forgives a blank at the end; a command line need not.
    if (v.find_first_of(" \t\r\n") != std::string::npos || !NetAddress::isValidText(v)) return false;
    *target = v;
    return true;
  });
}

void ServiceOptions::path(const std::string& name, std::string* target) {
  add(name, true, [target](const std::string& v) {
    if (v.empty()) return false;
    *target = v;
    return true;
  });
}

ServiceOptions::Outcome ServiceOptions::read(const std::vector<std::string>& args, std::string* error) {
  seen.clear();
  bool help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      help = true;
      continue;
    }
    const Option* option = nullptr;
    for (const Option& o : options)
      if (o.name == name) option = &o;
    if (option == nullptr) {
      *error = "unknown argument " + name;
      return Outcome::REFUSED;
    }
    std::string value;
    if (option->takesValue) {
      if (i + 1 >= args.size()) {
        *error = name + " needs a value";
        return Outcome::REFUSED;
      }
      value = args[++i];
    }
    std::string reason;
    if (!option->take(value, &reason)) {
      *error = reason.empty() ? "bad value for " + name + ": " + value : reason;
      return Outcome::REFUSED;
    }
    seen.insert(name);
  }
  return help ? Outcome::HELP : Outcome::RUN;
}
