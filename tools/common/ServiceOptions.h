// The command line of a service: each option is named with the kind of value it takes and where
// that goes, then the arguments are read against them. Values are read whole and strictly: a
// number is plain decimal digits (a fraction where the kind takes one, a minus where its range goes
// below 0), with no blanks, plus sign, exponent or hexadecimal form, and within its range. --help
// (or -h) asks for the usage text.
//
// A service names its options in one table, a function that describes each on a reader: its kind,
// its target and what its usage says of it (says()). Described over the service's default options,
// the same table gives the usage's lines, each default being what the target held, and the texts
// that the manual page's entries begin with.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class ServiceOptions {
 public:
  enum class Outcome { RUN, HELP, REFUSED };

  // Each kind returns the reader, for says().
  // Without a value.
  ServiceOptions& flag(const std::string& name, bool* target);
  // Whole numbers from low to high.
  ServiceOptions& integer(const std::string& name, int64_t low, int64_t high, int64_t* target);
  ServiceOptions& integer(const std::string& name, int low, int high, int* target);
  // A number with or without a fraction, from low to high.
  ServiceOptions& decimal(const std::string& name, double low, double high, double* target);
  // Seconds above 0, at most `most`.
  ServiceOptions& seconds(const std::string& name, double most, double* target);
  // Bytes: whole, or whole with K, M or G after them (times 1024 each), from low to high.
  ServiceOptions& bytes(const std::string& name, uint64_t low, uint64_t high, uint64_t* target);
  // An IPv4 address in dotted-quad form.
  ServiceOptions& address(const std::string& name, std::string* target);
  // An IPv4 address and a port from 1 to 65535: "a.b.c.d:port".
  ServiceOptions& endpoint(const std::string& name, std::string* target);
  // A file or folder: any text but the empty one.
  ServiceOptions& path(const std::string& name, std::string* target);
  // Any other kind (a date, an option that rules out another): `take` reads the value, empty for an
  // option without one, and refuses it with false, saying why in *error or leaving the reason
  // "bad value for" the option. It shows no default.
  using Reader = std::function<bool(const std::string& value, std::string* error)>;
  ServiceOptions& other(const std::string& name, bool takesValue, Reader take);

  // What the usage says of the option described last: what its value is called ("N", "S"; empty
  // for a flag), what it sets, and what follows its default inside the brackets ("; 0: one the
  // system chooses"). Its default is what the target held when it was described, in the value's
  // own form, or `words` where that does not say it (a rule, a place found at run time); a flag
  // and the other kinds show none unless `words` gives one.
  ServiceOptions& says(const std::string& value, const std::string& help, const std::string& note = "",
                       const std::string& words = "");
  // A heading of the usage before the option described next ("Maintenance (one at a time):").
  void heading(const std::string& text);

  // How the usage shows an option: its name, its value's name, and its text: what it sets, then
  // "(default D...)" where it has one.
  struct Entry {
    std::string name;
    std::string value;
    std::string text;
  };
  std::vector<Entry> entries() const;
  // The options' part of a usage text, under "Options:" and the headings: each entry's name and
  // value, its text beside them in a column, wrapped, and --help last.
  std::string usage() const;
  // The entries and the usage of a service's table, described over its default options.
  template <class Options>
  static std::vector<Entry> entriesOf(void (*describe)(ServiceOptions&, Options*)) {
    ServiceOptions line;
    Options defaults;
    describe(line, &defaults);
    return line.entries();
  }
  template <class Options>
  static std::string usageOf(void (*describe)(ServiceOptions&, Options*)) {
    ServiceOptions line;
    Options defaults;
    describe(line, &defaults);
    return line.usage();
  }
  // A default as the usage writes it: a number in its shortest form, bytes with K, M or G where
  // they are whole.
  static std::string numberText(double value);
  static std::string bytesText(uint64_t value);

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
    std::string current;  // the target's value when it was described, as a default shows it
    std::string heading;  // of the usage, before this option
    std::string value, help, note;
    bool described = false;
  };
  // A kind whose only reason to refuse is a bad value.
  ServiceOptions& add(const std::string& name, bool takesValue, std::function<bool(const std::string&)> take,
                      std::string current);

  std::vector<Option> options;
  std::set<std::string> seen;
  std::string nextHeading;
};
