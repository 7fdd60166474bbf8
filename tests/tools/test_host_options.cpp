// kvhost's options table: every option is described in the user's documentation, and --help
// lists every option the table gives a text, each once, at the column the texts share.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
