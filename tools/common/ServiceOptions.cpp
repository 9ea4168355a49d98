/*
 * Turns a service's arguments into typed values and describes the same options as usage text. Each
 * kind wraps its check and its target in a closure, which add() or other() stores in the options
 * list. says() and heading() depend on call order: the first changes the option described last,
 * the second waits for the next one. read() then looks up each argument and runs its closure,
 * which writes straight to the target, so the targets must outlive the last read().
 */
#include "tools/common/ServiceOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/net/NetAddress.h"
#include "platform/Net.h"

namespace {

// A byte count's units: times 1024 each.
constexpr struct {
  char suffix;
  int shift;
} kUnits[] = {{'K', 10}, {'M', 20}, {'G', 30}};

// from_chars stops at the first character it cannot use, so "12x" parses as 12; requiring the end
// pointer refuses it. Overflow shows in ec.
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
  // from_chars also takes "inf" and "nan", and nan would slip through both range comparisons,
  // hence the test for a finite value.
  if (!wholeText(text, end, std::from_chars(text.data(), end, v, std::chars_format::fixed)) ||
      !std::isfinite(v) || v < low || v > high)
    return false;
  *value = v;
  return true;
}

bool ServiceOptions::readBytes(const std::string& text, uint64_t low, uint64_t high, uint64_t* value) {
  std::string digits = text;
  int shift = 0;
  // The loop tests text, not digits, so at most one suffix comes off: "3K" leaves 3 and shift 10,
  // giving 3072, while "3KM" leaves "3K" and is refused.
  for (const auto& u : kUnits)
    if (!text.empty() && text.back() == u.suffix) {
      digits.pop_back();
      shift = u.shift;
    }
  uint64_t v = 0;
  const char* end = digits.data() + digits.size();
  // The limit is shifted down rather than the value up, so a product past 64 bits is caught before
  // it wraps: with G, values above 17179869183 are refused.
  if (!wholeText(digits, end, std::from_chars(digits.data(), end, v)) || v > (UINT64_MAX >> shift))
    return false;
  v <<= shift;
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

ServiceOptions& ServiceOptions::add(const std::string& name, bool takesValue,
                                    std::function<bool(const std::string&)> take, std::string current) {
  other(name, takesValue,
        [take = std::move(take)](const std::string& value, std::string*) { return take(value); });
  options.back().current = std::move(current);
  return *this;
}

ServiceOptions& ServiceOptions::other(const std::string& name, bool takesValue, Reader take) {
  Option option;
  option.name = name;
  option.takesValue = takesValue;
  option.take = std::move(take);
  // The waiting heading goes to this option and is emptied, so the options after it do not repeat
  // it.
  option.heading = std::exchange(nextHeading, {});
  options.push_back(std::move(option));
  return *this;
}

ServiceOptions& ServiceOptions::flag(const std::string& name, bool* target) {
  return add(
      name, false,
      [target](const std::string&) {
        *target = true;
        return true;
      },
      "");
}

ServiceOptions& ServiceOptions::integer(const std::string& name, int64_t low, int64_t high, int64_t* target) {
  return add(
      name, true, [=](const std::string& v) { return readInteger(v, low, high, target); },
      std::to_string(*target));
}

ServiceOptions& ServiceOptions::integer(const std::string& name, int low, int high, int* target) {
  return add(
      name, true,
      [=](const std::string& v) {
        // Read at 64 bits into a local: the int bounds make the cast below exact, and a refused
        // value leaves the target as it was.
        int64_t n = 0;
        if (!readInteger(v, low, high, &n)) return false;
        *target = static_cast<int>(n);
        return true;
      },
      std::to_string(*target));
}

ServiceOptions& ServiceOptions::decimal(const std::string& name, double low, double high, double* target) {
  return add(
      name, true, [=](const std::string& v) { return readDecimal(v, low, high, target); },
      numberText(*target));
}

ServiceOptions& ServiceOptions::seconds(const std::string& name, double most, double* target) {
  return add(
      name, true,
      [=](const std::string& v) {
        double s = 0.0;
        // The range of readDecimal() includes its low end, so 0 has to be refused separately.
        if (!readDecimal(v, 0.0, most, &s) || s <= 0.0) return false;
        *target = s;
        return true;
      },
      numberText(*target));
}

ServiceOptions& ServiceOptions::bytes(const std::string& name, uint64_t low, uint64_t high,
                                      uint64_t* target) {
  return add(
      name, true, [=](const std::string& v) { return readBytes(v, low, high, target); }, bytesText(*target));
}

ServiceOptions& ServiceOptions::address(const std::string& name, std::string* target) {
  return add(
      name, true,
      [target](const std::string& v) {
        uint32_t ip = 0;
        if (!plat::net::parseDottedQuad(v, &ip)) return false;
        *target = v;
        return true;
      },
      *target);
}

ServiceOptions& ServiceOptions::endpoint(const std::string& name, std::string* target) {
  return add(
      name, true,
      [target](const std::string& v) {
        // The reader of the game's settings forgives a blank at the end; a command line need not.
        if (v.find_first_of(" \t\r\n") != std::string::npos || !NetAddress::isValidText(v)) return false;
        *target = v;
        return true;
      },
      *target);
}

ServiceOptions& ServiceOptions::path(const std::string& name, std::string* target) {
  return add(
      name, true,
      [target](const std::string& v) {
        if (v.empty()) return false;
        *target = v;
        return true;
      },
      *target);
}

ServiceOptions& ServiceOptions::says(const std::string& value, const std::string& help,
                                     const std::string& note, const std::string& words) {
  // Needs an option described before it, since back() of an empty list is undefined.
  Option& o = options.back();
  o.value = value;
  o.help = help;
  o.note = note;
  if (!words.empty()) o.current = words;
  return *this;
}

void ServiceOptions::heading(const std::string& text) {
  nextHeading = text;
}

std::vector<ServiceOptions::Entry> ServiceOptions::entries() const {
  std::vector<Entry> all;
  for (const Option& o : options) {
    std::string text = o.help;
    // Help "Limit", default "0" and note "; 0: off" give "Limit (default 0; 0: off)". Without a
    // default the note is dropped too.
    if (!o.current.empty()) text += (text.empty() ? "(default " : " (default ") + o.current + o.note + ")";
    all.push_back({o.name, o.value, text});
  }
  return all;
}

std::string ServiceOptions::usage() const {
  std::vector<Entry> all = entries();
  all.push_back({"--help", "", "this text"});
  auto tag = [](const Entry& e) { return e.value.empty() ? e.name : e.name + " " + e.value; };
  // A tag longer than this stands on a line of its own, its text below it in the column.
  constexpr size_t kLongestBeside = 22;
  constexpr size_t kWidth = 100;
  size_t column = 0;
  for (const Entry& e : all)
    if (tag(e).size() <= kLongestBeside) column = std::max(column, tag(e).size());
  // Two blanks of indent before the tag and two after the longest one: a tag of 22 puts the text
  // at column 26.
  column += 4;
  std::string out = "Options:\n";
  for (size_t i = 0; i < all.size(); ++i) {
    // entries() keeps the order of options, so i fits both lists except for the added --help,
    // which has no option.
    if (i < options.size() && !options[i].heading.empty()) out += "\n" + options[i].heading + "\n";
    std::string line = "  " + tag(all[i]);
    if (line.size() + 2 > column) {
      out += line + "\n";
      line.clear();
    }
    line.resize(column, ' ');
    size_t at = 0;
    const std::string& text = all[i].text;
    while (at < text.size()) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      const std::string word = text.substr(at, end - at);
      // A line that holds no word yet skips the width test, so a word too long for the column is
      // placed there instead of leaving a blank line above it.
      if (line.size() > column && line.size() + 1 + word.size() > kWidth) {
        out += line + "\n";
        line.assign(column, ' ');
      }
      if (line.size() > column) line += ' ';
      line += word;
      at = end + 1;
    }
    out += line + "\n";
  }
  return out;
}

std::string ServiceOptions::numberText(double value) {
  char text[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same double: 30.0
  // gives "30", 0.25 gives "0.25".
  auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, r.ptr);
}

// Units are tried from G down: 67108864 is no whole G but 64 whole M, so it reads "64M"; 1536 fits
// none and stays "1536". 0 is a multiple of every unit and is kept out, or it would read "0G".
std::string ServiceOptions::bytesText(uint64_t value) {
  // The largest unit that holds it whole.
  for (auto u = std::rbegin(kUnits); u != std::rend(kUnits); ++u)
    if (value != 0 && value % (uint64_t{1} << u->shift) == 0)
      return std::to_string(value >> u->shift) + u->suffix;
  return std::to_string(value);
}

ServiceOptions::Outcome ServiceOptions::read(const std::vector<std::string>& args, std::string* error) {
  seen.clear();
  bool help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      // Help does not end the reading: a bad argument after it still gives REFUSED.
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
      // The next argument is the value whatever it looks like, so "--help" here is a value and not
      // a request.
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
