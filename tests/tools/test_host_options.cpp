// kvhost's options table: every option is described in the user's documentation, --help lists
// every option the table gives a text, each once, at the column the texts share; an option of
// one value is given once, "--" ends the options, and the numbers are decimal.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/host/HostOptions.h"

namespace {

// The document in which a user finds kvhost's options.
constexpr const char* kOptionsDocument = KV_SOURCE_DIR "/README.md";

std::string ReadDocument() {
  std::ifstream in(kOptionsDocument);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the text names `option` as an option: in backticks, alone or with its argument
// ("`--out`", "`--out FILE`"), or at the start of a table row ("| --out |").
bool NamesOption(const std::string& text, const std::string& option) {
  for (const std::string& start : {"`" + option, "| " + option}) {
    for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
      const std::size_t after = at + start.size();
      if (after < text.size() && (text[after] == '`' || text[after] == ' ')) return true;
    }
  }
  return false;
}

// kvhost's command line after "kvhost --module m.so": whether it is taken, with the reason.
bool Parse(const std::vector<std::string>& args, kvhost::HostOptions* o, std::string* error) {
  std::vector<std::string> words = {"kvhost", "--module", "m.so"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  return kvhost::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(HostOptions, EveryOptionIsDescribedInTheDocumentation) {
  const std::string doc = ReadDocument();
  ASSERT_FALSE(doc.empty()) << kOptionsDocument;
  for (const kvhost::HostOption& o : kvhost::HostOptionTable()) {
    EXPECT_TRUE(NamesOption(doc, o.name)) << o.name << " is not described in " << kOptionsDocument;
    if (o.alias) {
      EXPECT_TRUE(NamesOption(doc, o.alias)) << o.alias << " is not described in " << kOptionsDocument;
    }
  }
  // The check itself tells a name from a longer one that begins with it.
  EXPECT_FALSE(NamesOption("`--json-file FILE`", "--json"));
  EXPECT_TRUE(NamesOption("| --json | print", "--json"));
}

TEST(HostOptions, HelpListsEachOptionOnceAtTheTextsColumn) {
  const std::string usage = kvhost::HostUsage();
  for (const kvhost::HostOption& o : kvhost::HostOptionTable()) {
    if (!o.help) continue;
    std::string label = std::string("\n  ") + o.name + (o.argument ? std::string(" ") + o.argument : "");
    const std::size_t at = usage.find(label + " ");
    ASSERT_NE(at, std::string::npos) << o.name;
    EXPECT_EQ(usage.find(label + " ", at + 1), std::string::npos) << o.name << " listed twice";
    const std::size_t text = usage.find_first_not_of(' ', at + label.size());
    EXPECT_EQ(text - at - 1, 22u) << o.name;
    const std::string help = o.help;
    const std::string firstLine = help.substr(0, help.find('\n'));
    EXPECT_EQ(usage.compare(text, firstLine.size(), firstLine), 0)
        << o.name;
  }
}

TEST(HostOptions, AnOptionOfOneValueIsGivenOnceAndTwoDashesEndTheOptions) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" when taken
    const char* input;  // the input file left when taken
  };
  const Case cases[] = {
      {{"--json-file", "a.json", "--json-file", "b.json"},
       "--json-file is given twice (--json-file a.json, then --json-file b.json): it takes one value",
       ""},
      // One option under two names, and a value given twice alike.
      {{"--script", "a.txt", "--editor-script", "b.txt"},
       "--editor-script is given twice (--script a.txt, then --editor-script b.txt)", ""},
      {{"--seconds", "3", "x.wav", "--seconds", "3"}, "--seconds is given twice", ""},
      {{"--module", "other.so"}, "--module is given twice (--module m.so, then --module other.so)", ""},
      // The values are shown escaped.
      {{"--out", "a\x1b[2J.wav", "--out", "b.wav"}, "--out is given twice (--out a\\x1b[2J.wav,", ""},
      // --set takes one parameter each time; switches may repeat.
      {{"--set", "Sync=1", "--set", "Play=1", "--json", "--json"}, "", ""},
      {{"--", "-take.wav"}, "", "-take.wav"},
      {{"--seconds", "2", "--", "--json"}, "", "--json"},
      {{"--", "a.wav", "b.wav"}, "only one input file may be given", ""},
      {{"a.wav", "--", "--"}, "only one input file may be given", ""},
      // A value that is "--" is the option's value.
      {{"--json-file", "--", "c.wav"}, "", "c.wav"},
  };
  for (const Case& c : cases) {
    kvhost::HostOptions o;
    std::string error;
    const bool ok = Parse(c.args, &o, &error);
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(ok, *c.error == '\0') << error;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    if (ok) {
      EXPECT_EQ(o.input, c.input);
    }
  }
}

// The options' numbers are decimal too, and the rate a whole number of Hz: anything else is
// refused in one line, as are the built-in signal's rate and channels given with a file.
TEST(HostOptions, NumbersAreDecimalAndTheRateWhole) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" when taken
  };
  const Case cases[] = {
      {{"--seconds", "2.5"}, ""},
      {{"--seconds", "0x10"}, "--seconds needs a length from 0.001 to 86400"},
      {{"--seconds", "1e1"}, "--seconds needs a length"},
      {{"--seconds", "inf"}, "--seconds needs a length"},
      {{"--rate", "44100"}, ""},
      {{"--rate", "44100.5"}, "--rate needs a whole number of Hz from 8000 to 384000"},
      {{"--rate", "44100.0"}, "--rate needs a whole number of Hz"},
      {{"--rate", "0xac44"}, "--rate needs a whole number of Hz"},
      {{"--block", "+512"}, "--block needs a whole number from 1 to"},
      {{"--channels", "2"}, ""},
      // A file plays at its own rate and channel count; --seconds limits it.
      {{"--rate", "44100", "a.wav"}, "--rate describes the built-in signal; a.wav is played"},
      {{"a.wav", "--channels", "6"}, "--channels describes the built-in signal; a.wav is played"},
      {{"--seconds", "10", "a.wav"}, ""},
  };
  for (const Case& c : cases) {
    kvhost::HostOptions o;
    std::string error;
    const bool ok = Parse(c.args, &o, &error);
    EXPECT_EQ(ok, *c.error == '\0') << c.args[1] << ": " << error;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
