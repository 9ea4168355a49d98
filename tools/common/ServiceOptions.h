// The command line of a service: each option is named with the kind of value it takes and where
// that goes, then the arguments are read against them. Values are read whole and strictly: a
// number is plain decimal digits (a fraction where the kind takes one, a minus where its range goes
// below 0), with no blanks, plus sign, exponent or hexadecimal form, and within its range. --help
// (or -h) asks for the usage text.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class ServiceOptions {
 public:
  enum class Outcome { RUN, HELP, REFUSED };

  // Without a value.
  void flag(const std::string& name, bool* target);
  // Whole numbers from low to high.
  void integer(const std::string& name, int64_t low, int64_t high, int64_t* target);
  void integer(const std::string& name, int low, int high, int* target);
  // A number with or without a fraction, from low to high.
  void decimal(const std::string& name, double low, double high, double* target);
  // Seconds above 0, at most `most`.
  void seconds(const std::string& name, double most, double* target);
  // Bytes: whole, or whole with K, M or G after them (times 1024 each), from low to high.
  void bytes(const std::string& name, uint64_t low, uint64_t high, uint64_t* target);
  // An IPv4 address in dotted-quad form.
  void address(const std::string& name, std::string* target);
  // An IPv4 address and a port from 1 to 65535: "a.b.c.d:port".
  void endpoint(const std::string& name, std::string* target);
  // A file or folder: any text but the empty one.
  void path(const std::string& name, std::string* target);
  // Any other kind (a date, an option that rules out another): `take` reads the value, empty for an
  // option without one, and refuses it with false, saying why in *error or leaving the reason
  // "bad value for" the option.
  using Reader = std::function<bool(const std::string& value, std::string* error)>;
  void other(const std::string& name, bool takesValue, Reader take);

  // Every argument: names it knows, each with its value when the kind takes one. A refusal says
  // why in *error; the targets of options read before it may have changed.
  Outcome read(const std::vector<std::string>& args, std::string* error);
  // Whether the last read set it.
  bool given(const std::string& name) const { return seen.count(name) != 0; }

  static bool readInteger(const std::string& text, int64_t low, int64_t high, int64_t* value);
  static bool readDecimal(const std::string& text, double low, double high, double* value);
  static bool readBytes(const std::string& text, uint64_t low, uint64_t high, uint64_t* value);

 private:
  struct Option {
    std::string name;
    bool takesValue;
    Reader take;
  };
  // A kind whose only reason to refuse is a bad value.
  void add(const std::string& name, bool takesValue, std::function<bool(const std::string&)> take);

  std::vector<Option> options;
  std::set<std::string> seen;
};
