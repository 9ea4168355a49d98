/*
 * Checks that ServiceOptions turns the words of a command line into typed values and describes its
 * options in a usage text. Options are first bound to variables or callbacks, then read() goes
 * through the words, writes the values and answers RUN, HELP or REFUSED, with the reason for a
 * refusal in a string. The two table tests build the options and their targets anew for each case,
 * so no case sees what another has set. The last test looks at the other side, the text that
 * entries() and usage() make from each option's name, words and default.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/ServiceOptions.h"

namespace {

// Every kind of option the services take, each with a value that says whether it was set.
struct Targets {
  bool flag = false;
  // Starts outside the 0 to 65535 that --port accepts, so a 0 that was read can be told from no
  // value at all.
  int port = -1;
  int64_t big = -1;
  double version = -1.0, seconds = -1.0;
  // 0 is below the least size --bytes accepts here, so it too can only mean that nothing was read.
  uint64_t bytes = 0;
  std::string address = "unset", endpoint = "unset", path = "unset";
};

// Binds each option to a field of t by its address, so t has to be alive and in the same place
// whenever read() runs on these options.
void describe(ServiceOptions& options, Targets& t) {
  options.flag("--flag", &t.flag);
  options.integer("--port", 0, 65535, &t.port);
  // The upper bound is the type's own largest value. One more, 9223372036854775808, does not fit
  // in an int64_t at all, so comparing the finished number with the bound would come too late to
  // refuse it.
  options.integer("--big", int64_t{1}, INT64_MAX, &t.big);
  // The form counts as well as the range: 3.2e1 is 32 and 0x1p3 is 8, both between 0 and 1000, yet
  // the cases expect them refused.
  options.decimal("--version", 0.0, 1000.0, &t.version);
  // Only the upper end is given. The cases fix the rest: 3600 itself is taken, 0 is not.
  options.seconds("--seconds", 3600.0, &t.seconds);
  // The limit is 2^40, or 1024G, so 2048G fits the type but not the range. 18014398509481984K is
  // 2^54 times 2^10, which is 2^64 and one more than a uint64_t holds; the digits alone would
  // still fit.
  options.bytes("--bytes", 1, uint64_t{1} << 40, &t.bytes);
  options.address("--address", &t.address);
  options.endpoint("--endpoint", &t.endpoint);
  options.path("--path", &t.path);
}

// Beyond single values the table fixes how words are paired: the word after an option is its value
// even with a dash in front (-1 is a bad value, not a missing one), a flag takes none, so the
// "yes" behind it is unknown, and of two --port the later wins.
TEST(ServiceOptionsTest, TakesEachKindOfValueWholeAndRefusesTheRest) {
  const struct {
    std::vector<std::string> args;
    std::string error;  // empty: taken
    // Called only where error is empty, so a case that is taken must supply it; calling an empty
    // std::function throws. Refused cases leave it null.
    std::function<bool(const Targets&)> holds;
  } cases[] = {
      {{}, "", [](const Targets& t) { return !t.flag && t.port == -1 && t.path == "unset"; }},
      {{"--flag"}, "", [](const Targets& t) { return t.flag; }},
      {{"--port", "0"}, "", [](const Targets& t) { return t.port == 0; }},
      {{"--port", "65535"}, "", [](const Targets& t) { return t.port == 65535; }},
      {{"--port", "080"}, "", [](const Targets& t) { return t.port == 80; }},
      {{"--port", "65536"}, "bad value for --port: 65536", nullptr},
      {{"--port", "-1"}, "bad value for --port: -1", nullptr},
      {{"--port", "+80"}, "bad value for --port: +80", nullptr},
      {{"--port", "1e3"}, "bad value for --port: 1e3", nullptr},
      {{"--port", "0x50"}, "bad value for --port: 0x50", nullptr},
      {{"--port", " 80"}, "bad value for --port:  80", nullptr},
      {{"--port", "80 "}, "bad value for --port: 80 ", nullptr},
      {{"--port", "80.0"}, "bad value for --port: 80.0", nullptr},
      {{"--port", ""}, "bad value for --port: ", nullptr},
      {{"--big", "9223372036854775807"}, "", [](const Targets& t) { return t.big == INT64_MAX; }},
      {{"--big", "9223372036854775808"}, "bad value for --big: 9223372036854775808", nullptr},
      {{"--big", "0"}, "bad value for --big: 0", nullptr},
      {{"--version", "3.21"}, "", [](const Targets& t) { return t.version == 3.21; }},
      {{"--version", "3"}, "", [](const Targets& t) { return t.version == 3.0; }},
      {{"--version", "3.2e1"}, "bad value for --version: 3.2e1", nullptr},
      {{"--version", "0x1p3"}, "bad value for --version: 0x1p3", nullptr},
      {{"--version", "inf"}, "bad value for --version: inf", nullptr},
      {{"--version", "nan"}, "bad value for --version: nan", nullptr},
      {{"--version", "-0.5"}, "bad value for --version: -0.5", nullptr},
      {{"--seconds", "0.25"}, "", [](const Targets& t) { return t.seconds == 0.25; }},
      {{"--seconds", "3600"}, "", [](const Targets& t) { return t.seconds == 3600.0; }},
      {{"--seconds", "0"}, "bad value for --seconds: 0", nullptr},
      {{"--seconds", "3600.5"}, "bad value for --seconds: 3600.5", nullptr},
      {{"--seconds", "1e3"}, "bad value for --seconds: 1e3", nullptr},
      {{"--bytes", "512"}, "", [](const Targets& t) { return t.bytes == 512; }},
      {{"--bytes", "8M"}, "", [](const Targets& t) { return t.bytes == 8u << 20; }},
      {{"--bytes", "64K"}, "", [](const Targets& t) { return t.bytes == 64u << 10; }},
      {{"--bytes", "1G"}, "", [](const Targets& t) { return t.bytes == 1u << 30; }},
      {{"--bytes", "2048G"}, "bad value for --bytes: 2048G", nullptr},
      {{"--bytes", "99999999999999999999"}, "bad value for --bytes: 99999999999999999999", nullptr},
      {{"--bytes", "18014398509481984K"}, "bad value for --bytes: 18014398509481984K", nullptr},
      {{"--bytes", "8MB"}, "bad value for --bytes: 8MB", nullptr},
      {{"--bytes", "M"}, "bad value for --bytes: M", nullptr},
      {{"--bytes", "0"}, "bad value for --bytes: 0", nullptr},
      {{"--address", "127.0.0.1"}, "", [](const Targets& t) { return t.address == "127.0.0.1"; }},
      {{"--address", "localhost"}, "bad value for --address: localhost", nullptr},
      {{"--address", "1.2.3"}, "bad value for --address: 1.2.3", nullptr},
      {{"--address", "1.2.3.4:5"}, "bad value for --address: 1.2.3.4:5", nullptr},
      {{"--endpoint", "10.0.0.1:23005"}, "", [](const Targets& t) { return t.endpoint == "10.0.0.1:23005"; }},
      {{"--endpoint", "10.0.0.1:0"}, "bad value for --endpoint: 10.0.0.1:0", nullptr},
      {{"--endpoint", "10.0.0.1:23005 "}, "bad value for --endpoint: 10.0.0.1:23005 ", nullptr},
      {{"--endpoint", "10.0.0.1"}, "bad value for --endpoint: 10.0.0.1", nullptr},
      {{"--path", "help page.htm"}, "", [](const Targets& t) { return t.path == "help page.htm"; }},
      {{"--path", ""}, "bad value for --path: ", nullptr},
      {{"--port", "1", "--port", "2"}, "", [](const Targets& t) { return t.port == 2; }},
      {{"--port"}, "--port needs a value", nullptr},
      {{"--flag", "yes"}, "unknown argument yes", nullptr},
      {{"--frobnicate"}, "unknown argument --frobnicate", nullptr},
      {{"-p", "80"}, "unknown argument -p", nullptr},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The brackets make spaces and empty words visible in a failure's trace: " 80" shows as
    // [--port][ 80].
    for (const std::string& a : c.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    ServiceOptions options;
    Targets t;
    describe(options, t);
    std::string error;
    ServiceOptions::Outcome outcome = options.read(c.args, &error);
    if (c.error.empty()) {
      EXPECT_EQ(outcome, ServiceOptions::Outcome::RUN) << error;
      EXPECT_TRUE(c.holds(t));
    } else {
      EXPECT_EQ(outcome, ServiceOptions::Outcome::REFUSED);
      // The whole text is compared, so the bad value must be repeated exactly, with its spaces.
      EXPECT_EQ(error, c.error);
    }
  }
}

// What the kinds above do not cover, as the web host's maintenance tasks: a date, and options that
// rule each other out.
TEST(ServiceOptionsTest, OtherKindsReadTheirValueAndSayWhyTheyRefuse) {
  const struct {
    std::vector<std::string> args;
    std::string error;  // empty: taken
    // What the callbacks must have stored; looked at only for cases that are taken.
    std::string task, day;
  } cases[] = {
      {{"--list"}, "", "--list", ""},
      {{"--remove-before", "2026-12-24"}, "", "--remove-before", "2026-12-24"},
      {{"--remove-before", "2026-12-24", "--list"},
       "--remove-before and --list cannot be given together",
       "",
       ""},
      {{"--list", "--list"}, "--list cannot be given twice", "", ""},
      {{"--remove-before", "24.12.2026"}, "bad value for --remove-before: 24.12.2026", "", ""},
      {{"--remove-before"}, "--remove-before needs a value", "", ""},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    ServiceOptions options;
    std::string task, day;
    // Shared by both options, so that whichever comes first claims the task and the next one is
    // refused with a reason. The first stays in place: after --remove-before, a --list gives
    // "--remove-before and --list cannot be given together", in the order given.
    auto setTask = [&task](const std::string& name, std::string* error) {
      if (!task.empty())
        *error = task == name ? name + " cannot be given twice"
                              : task + " and " + name + " cannot be given together";
      if (!task.empty()) return false;
      task = name;
      return true;
    };
    // false means the option has no value, so the callback ignores the first argument it gets.
    options.other("--list", false,
                  [&](const std::string&, std::string* error) { return setTask("--list", error); });
    options.other("--remove-before", true, [&](const std::string& value, std::string* error) {
      int64_t year = 0;
      // Returning false without filling error leaves the wording to read(), which says "bad value
      // for" with the name and value. 24.12.2026 has the right length, but its first four
      // characters, "24.1", are no whole number.
      if (value.size() != 10 || !ServiceOptions::readInteger(value.substr(0, 4), 1970, 9999, &year))
        return false;
      // Stored before the task is claimed, so a refused line can leave a day behind; day counts
      // only when the outcome is RUN.
      day = value;
      return setTask("--remove-before", error);
    });
    std::string error;
    ServiceOptions::Outcome outcome = options.read(c.args, &error);
    EXPECT_EQ(outcome, c.error.empty() ? ServiceOptions::Outcome::RUN : ServiceOptions::Outcome::REFUSED);
    EXPECT_EQ(error, c.error);
    if (!c.error.empty()) continue;
    EXPECT_EQ(task, c.task);
    EXPECT_EQ(day, c.day);
  }
}

TEST(ServiceOptionsTest, HelpIsAskedForAndWhatWasGivenIsKnown) {
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    ServiceOptions options;
    Targets t;
    describe(options, t);
    std::string error;
    // Asking for help does not undo the values read before it: port already holds 7 when HELP
    // comes back.
    EXPECT_EQ(options.read({"--port", "7", help}, &error), ServiceOptions::Outcome::HELP);
    EXPECT_EQ(t.port, 7);
    EXPECT_TRUE(options.given("--port"));
    EXPECT_FALSE(options.given("--seconds"));
    // A bad value after it still refuses: the usage follows the reason.
    EXPECT_EQ(options.read({help, "--port", "x"}, &error), ServiceOptions::Outcome::REFUSED);
    // The same options are read a second time here. The 7 of the first read no longer counts as
    // given, and neither does the refused x.
    EXPECT_FALSE(options.given("--port")) << "each read starts afresh";
  }
}

// Each option shows with its value's name and what it sets, then its default as the target held it
// when it was described, in the value's own form, or in the words given; a flag and the other
// kinds show none. The usage puts the texts in a column beside the names, wrapped, a tag too long
// for it on a line of its own, each heading before what it heads, and --help last.
TEST(ServiceOptionsTest, TheUsageShowsEachOptionWithTheDefaultItWasDescribedWith) {
  ServiceOptions line;
  int port = 23005;
  double interval = 0.5, expiry = 90.0;
  // One size that is a whole number of M and one that is no multiple of 1024: the first shows as
  // 8M, the second must stay 1000 rather than be rounded to a unit.
  uint64_t body = 8u << 20, odd = 1000;
  std::string bind = "0.0.0.0", page;
  bool scan = true;
  line.integer("--port", 0, 65535, &port).says("N", "port to listen on", "; 0: one the system chooses");
  line.seconds("--interval", 60.0, &interval).says("S", "how often");
  // The third text goes inside the brackets after the default, and the fourth stands in for the
  // default itself, so the 90 held by expiry is not shown as a number.
  line.seconds("--expire", 600.0, &expiry)
      .says("S", "silence", "; at least the interval", "max(90, 3 x interval)");
  line.bytes("--body", 1, 1u << 30, &body).says("SIZE", "the largest body");
  line.bytes("--odd", 1, 1u << 30, &odd).says("SIZE", "bytes");
  // page is empty, so the words given here say what applies instead.
  line.path("--page", &page).says("FILE", "the help page", "", "readme.htm beside the program");
  line.flag("--scan", &scan)
      .says("", "find partners by looking at every player, as the first versions did (slow: for comparison)");
  // Without says() there is no value name and no description, which leaves the default in brackets
  // as the whole text.
  line.address("--bind", &bind);
  line.heading("Maintenance:");
  line.other("--remove-crashes-before", true, [](const std::string&, std::string*) { return true; })
      .says("YYYY-MM-DD", "removes the older ones");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"--port N", "port to listen on (default 23005; 0: one the system chooses)"},
      {"--interval S", "how often (default 0.5)"},
      {"--expire S", "silence (default max(90, 3 x interval); at least the interval)"},
      {"--body SIZE", "the largest body (default 8M)"},
      {"--odd SIZE", "bytes (default 1000)"},
      {"--page FILE", "the help page (default readme.htm beside the program)"},
      {"--scan",
       "find partners by looking at every player, as the first versions did (slow: for comparison)"},
      {"--bind", "(default 0.0.0.0)"},
      {"--remove-crashes-before YYYY-MM-DD", "removes the older ones"},
  };
  const std::vector<ServiceOptions::Entry> entries = line.entries();
  // Nine options were described; the heading and the built-in --help are not among the entries.
  // The loop indexes both lists, so a different size has to stop the test here.
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].value.empty() ? entries[i].name : entries[i].name + " " + entries[i].value,
              expected[i].first);
    EXPECT_EQ(entries[i].text, expected[i].second);
  }
  // The texts start at column 16: two spaces, the 12 characters of "--interval S", two more. The
  // longer --remove-crashes-before tag does not widen the column but puts its text on the next
  // line. On one line the --scan text would reach 106 characters, so it wraps, and the rest is
  // indented to the same column.
  EXPECT_EQ(line.usage(),
            "Options:\n"
            "  --port N      port to listen on (default 23005; 0: one the system chooses)\n"
            "  --interval S  how often (default 0.5)\n"
            "  --expire S    silence (default max(90, 3 x interval); at least the interval)\n"
            "  --body SIZE   the largest body (default 8M)\n"
            "  --odd SIZE    bytes (default 1000)\n"
            "  --page FILE   the help page (default readme.htm beside the program)\n"
            "  --scan        find partners by looking at every player, as the first versions did (slow: for\n"
            "                comparison)\n"
            "  --bind        (default 0.0.0.0)\n"
            "\n"
            "Maintenance:\n"
            "  --remove-crashes-before YYYY-MM-DD\n"
            "                removes the older ones\n"
            "  --help        this text\n");
  // Reading changes the targets, not what the usage says of them.
  std::string error;
  ASSERT_EQ(line.read({"--port", "80"}, &error), ServiceOptions::Outcome::RUN) << error;
  EXPECT_EQ(port, 80);
  // Entry 0 is --port, the first described; its text keeps 23005 while the variable now holds 80.
  EXPECT_EQ(line.entries()[0].text, expected[0].second);
}

}  // namespace
