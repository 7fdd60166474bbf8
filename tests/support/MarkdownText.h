#pragma once
// The user documentation as the tests read it: a page's fenced blocks with their info strings,
// and the options a section's tables list.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kvdoc {

// A page of the documentation (a path below the source tree), or "" when it cannot be read.
inline std::string ReadPage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One fenced block: its info string (the words after the opening ```), its text (every line
// with the fence's indentation taken off, each ended by "\n") and the page line it opens on.
struct FencedBlock {
  std::string info;
  std::string text;
  int line = 0;
};

inline std::vector<FencedBlock> FencedBlocks(const std::string& page) {
  std::vector<FencedBlock> blocks;
  const std::vector<std::string> lines = Lines(page);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t indent = lines[i].find_first_not_of(' ');
    if (indent == std::string::npos || lines[i].compare(indent, 3, "```") != 0) continue;
    FencedBlock b;
    b.info = lines[i].substr(indent + 3);
    b.line = static_cast<int>(i) + 1;
    for (++i; i < lines.size(); ++i) {
      const std::size_t at = lines[i].find_first_not_of(' ');
      if (at != std::string::npos && lines[i].compare(at, 3, "```") == 0) break;
      b.text += (lines[i].size() >= indent ? lines[i].substr(indent) : std::string()) + "\n";
    }
    blocks.push_back(b);
  }
  return blocks;
}

// The options the tables of the section under `heading` (a whole heading line, "## Options")
// list, down to the next heading of its level or above: every text in backticks in a row's
// first cell that starts with "-", up to its first blank ("`--out FILE`" lists --out,
// "`--help`, `-h`" both names).
inline std::set<std::string> TableOptions(const std::string& page, const std::string& heading) {
  std::set<std::string> names;
  const std::vector<std::string> lines = Lines(page);
  const std::size_t level = heading.find(' ');
  bool inside = false;
  for (const std::string& line : lines) {
    if (line == heading) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes > 0 && hashes != std::string::npos && hashes <= level && line[hashes] == ' ') break;
    if (line.rfind("| ", 0) != 0) continue;
    const std::string cell = line.substr(2, line.find(" |", 1) - 2);
    for (std::size_t at = cell.find('`'); at != std::string::npos;) {
      const std::size_t end = cell.find('`', at + 1);
      if (end == std::string::npos) break;
      const std::string code = cell.substr(at + 1, end - at - 1);
      if (!code.empty() && code[0] == '-') names.insert(code.substr(0, code.find(' ')));
      at = cell.find('`', end + 1);
    }
  }
  return names;
}

}  // namespace kvdoc
