/*
 * Turns the name and value a user typed into a control's index and plain value, and turns controls
 * back into text for messages and listings. DescribeControls() takes a snapshot of the plug-in's
 * controls, and the other functions work on that snapshot without asking the plug-in again.
 * ResolveSetting() finds the control by name, then reads the value either as one of a list's texts
 * or as a number or colour. When a name or a list value is not recognised, Nearest() supplies the
 * suggestions in the error line.
 */
#include "tools/host/ControlSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/hostdriver/HostDriver.h"
#include "tools/host/DecimalNumbers.h"

namespace kvhost {

namespace {

std::string Lower(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Edits (insert, delete, replace) between two texts, case-blind.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  const std::string x = Lower(a), y = Lower(b);
  // One row of the edit table is enough: before its update row[j] holds the cost for one character
  // less of x, and `diagonal` keeps the neighbour to the left of that, which the previous step has
  // already overwritten. Row 0 is the cost of inserting the first j characters of y.
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// Up to three candidates close to what was typed: the fewest edits first, and any that
// contain it; none when nothing is close. A number is near only the texts that hold it.
std::vector<std::string> Nearest(const std::string& typed, const std::vector<std::string>& all,
                                 bool containingOnly = false) {
  const std::string lowTyped = Lower(typed);
  // Two edits are allowed for up to 8 typed characters, then a third of the length: 12 characters
  // allow 4.
  const std::size_t allowed = std::max<std::size_t>(2, typed.size() / 3);
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const std::string& c : all) {
    if (c.empty()) continue;
    // A typed number would lie within two edits of many short texts, so with containingOnly the
    // distance starts just past the limit and only the containment test below can bring it back
    // in.
    std::size_t d = containingOnly ? allowed + 1 : EditDistance(typed, c);
    if (!lowTyped.empty() && Lower(c).find(lowTyped) != std::string::npos) d = std::min(d, allowed);
    if (d <= allowed) scored.emplace_back(d, c);
  }
  // The sort is stable, so candidates with equally many edits keep the order in which they were
  // passed in.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& [d, c] : scored) {
    if (out.size() == 3) break;
    out.push_back(c);
  }
  return out;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string JoinQuoted(const std::vector<std::string>& items) {
  std::string r;
  for (std::size_t i = 0; i < items.size(); ++i) r += (i ? ", " : "") + Quoted(items[i]);
  return r;
}

std::string Number(double v) {
  char buf[48];
  // Ten digits keep the largest colour number, 16777215, written out; plain %g would turn it into
  // 1.67772e+07.
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A whole text that is a decimal number.
bool ParseNumber(const std::string& text, double* out) { return ParseDecimal(text, true, out); }

std::string Takes(const ControlDescription& c) {
  if (c.IsList()) return JoinQuoted(c.items);
  // IsColourControl() asks for the same discrete kind that IsWhole() tests, so the colour wording
  // has to be chosen first.
  if (c.IsColour()) return "a colour #RRGGBB, or a whole number from 0 to 16777215";
  const std::string range = "from " + Number(c.minValue) + " to " + Number(c.maxValue);
  if (c.IsWhole()) return "a whole number " + range;
  std::string r = "a decimal number " + range;
  if (c.step > 0.0) r += " (step " + Number(c.step) + ")";
  return r;
}

// Tries the exact text, then the text regardless of case, then an item number counted from 0.
// Texts go before numbers: in a list of "10" and "20", typing "10" picks item 0 by its text, while
// "1" matches no text and picks item 1, which is "20".
bool ResolveListValue(const ControlDescription& c, const std::string& value, double* plain,
                      std::string* error) {
  for (std::size_t i = 0; i < c.items.size(); ++i)
    if (value == c.items[i]) return *plain = static_cast<double>(i), true;
  // -1 means no match so far, -2 that several texts match when case is ignored. Both fail the test
  // after the loop, so the value may still be taken as an item number or end in the error.
  long found = -1;
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    if (Lower(value) != Lower(c.items[i])) continue;
    if (found >= 0) {  // two texts differ only in case: the typed case must choose
      found = -2;
      break;
    }
    found = static_cast<long>(i);
  }
  if (found >= 0) return *plain = static_cast<double>(found), true;
  double n = 0.0;
  const double last = static_cast<double>(c.items.size() - 1);
  const bool number = ParseNumber(value, &n);
  if (number && n == std::floor(n) && n >= 0.0 && n <= last) return *plain = n, true;
  std::string why = "'" + value + "' is no value of '" + c.name + "'";
  const std::vector<std::string> near = Nearest(value, c.items, number);
  why += near.empty() ? "." : "; did you mean " + JoinQuoted(near) + "?";
  if (c.items.size() <= 20) {
    why += " It takes " + JoinQuoted(c.items) + ", or an item number from 0 to " +
           Number(last) + ".";
  } else {
    why += " It takes one of its " + std::to_string(c.items.size()) +
           " texts (kvhost --list-params) or an item number from 0 to " + Number(last) + ".";
  }
  *error = why;
  return false;
}

// "#RRGGBB", six hexadecimal digits.
bool ParseColour(const std::string& text, double* out) {
  // The length and digit checks leave strtol nothing to refuse: "#FF8000" gives 16744448.
  if (text.size() != 7 || text[0] != '#') return false;
  for (std::size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  *out = static_cast<double>(std::strtol(text.c_str() + 1, nullptr, 16));
  return true;
}

// A value of the wrong form is an error, but one outside the range is limited to it and only
// warned about: "12" for a range of 0 to 10 sets 10. A whole-number control refuses 2.5 instead of
// rounding it. `warning` may be null; the value is limited all the same.
bool ResolveNumberValue(const ControlDescription& c, const std::string& value, double* plain,
                        std::string* error, std::string* warning) {
  // A colour control given anything but "#RRGGBB" goes on to the number parser, so a decimal
  // colour number works as well.
  if (c.IsColour() && ParseColour(value, plain)) return true;
  double n = 0.0;
  if (!ParseNumber(value, &n) || (c.IsWhole() && n != std::floor(n))) {
    *error = "'" + value + "' is no value of '" + c.name + "': it takes " + Takes(c);
    return false;
  }
  const double limited = std::clamp(n, c.minValue, c.maxValue);
  if (limited != n && warning) {
    *warning = c.name + "=" + value + " is beyond its range " + Number(c.minValue) + " to " +
               Number(c.maxValue) + "; " + Number(limited) + " is used";
  }
  *plain = limited;
  return true;
}

}  // namespace

bool ControlDescription::IsWhole() const { return kind == hostlib::kControlDiscrete; }

bool ControlDescription::IsColourControl(int kind, double minValue, double maxValue) {
  // 16777215 is 0xFFFFFF, the largest 24-bit RGB value; a discrete control with exactly this range
  // is taken for a colour.
  return kind == hostlib::kControlDiscrete && minValue == 0.0 && maxValue == 16777215.0;
}

std::string ColourText(double plain) {
  // Rounded and limited to 24 bits first, so that the format below yields exactly six digits: 255
  // becomes "#0000FF", a form ParseColour() reads back.
  const long v = std::clamp(std::lround(plain), 0L, 0xFFFFFFL);
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06lX", v);
  return buf;
}

std::vector<ControlDescription> DescribeControls(const HostInstance& inst) {
  std::vector<ControlDescription> out;
  hostlib::HostProcess* process = inst.Process();
  // Controls are counted from 1 here, the items within a control from 0.
  for (long i = 1; i <= inst.NumControls(); ++i) {
    const hostlib::HostControlInfo info = inst.ControlInfo(i);
    ControlDescription c;
    c.index = i;
    c.name = inst.ControlName(i);
    c.kind = info.kind;
    c.minValue = info.minValue;
    c.maxValue = info.maxValue;
    c.step = info.step;
    c.automatable = info.automatable;
    if (info.kind == hostlib::kControlList || info.kind == hostlib::kControlOnOff) {
      for (long item = 0; item < info.numItems; ++item) {
        const char* text = process->ControlItemText(i, item);
        // A missing text is kept as an empty one: the position in `items` is the item's number,
        // and skipping an entry would shift those after it.
        c.items.push_back(text ? text : "");
      }
    }
    process->ControlPlainForValue(i, info.defaultValue, &c.defaultPlain);
    out.push_back(std::move(c));
  }
  return out;
}

// An exact match wins even if other names differ from it only in case. Without one, a match that
// ignores case counts only if it is the sole one; otherwise the result is null, as for an empty
// name. The pointer refers into `controls` and is valid only while that vector is unchanged.
const ControlDescription* FindControlNamed(const std::vector<ControlDescription>& controls,
                                           const std::string& name) {
  if (name.empty()) return nullptr;
  for (const ControlDescription& c : controls)
    if (c.name == name) return &c;
  const ControlDescription* found = nullptr;
  for (const ControlDescription& c : controls) {
    if (Lower(c.name) != Lower(name)) continue;
    if (found) return nullptr;
    found = &c;
  }
  return found;
}

bool ResolveSetting(const std::vector<ControlDescription>& controls, const std::string& name,
                    const std::string& value, ControlSetting* setting, std::string* error,
                    std::string* warning) {
  const ControlDescription* c = FindControlNamed(controls, name);
  // A control of kind 0 is treated as if it did not exist, and it is left out of the suggestions
  // too.
  if (!c || c->kind == 0) {
    std::vector<std::string> names;
    for (const ControlDescription& d : controls)
      if (d.kind != 0) names.push_back(d.name);
    std::string why = "no parameter named '" + name + "'";
    const std::vector<std::string> near = Nearest(name, names);
    why += near.empty() ? std::string(" (kvhost --list-params lists them)")
                        : "; did you mean " + JoinQuoted(near) + "?";
    *error = why;
    return false;
  }
  // Refused before the value is looked at, so the user learns that the control is read only and
  // not that the value is wrong.
  if (c->IsOutput()) {
    *error = "'" + c->name + "' is a measurement output, written by the plug-in: it cannot be set";
    return false;
  }
  double plain = 0.0;
  const bool ok = c->IsList() ? ResolveListValue(*c, value, &plain, error)
                              : ResolveNumberValue(*c, value, &plain, error, warning);
  if (!ok) return false;
  // Filled in only after the value was accepted; on failure the caller's setting stays as it was.
  setting->index = c->index;
  setting->name = c->name;
  setting->plain = plain;
  return true;
}

std::string PlainText(const ControlDescription& c, double plain) {
  if (c.IsList()) {
    const long item = std::lround(plain);
    // A value that rounds to no item of the list is shown as a plain number below.
    if (item >= 0 && item < static_cast<long>(c.items.size()))
      return Quoted(c.items[static_cast<std::size_t>(item)]);
  }
  if (c.IsColour()) return ColourText(plain);
  return Number(plain);
}

std::string ListControls(const std::vector<ControlDescription>& controls) {
  constexpr std::size_t kNameWidth = 28;
  constexpr std::size_t kLineWidth = 100;
  std::string out;
  for (const ControlDescription& c : controls) {
    if (c.kind == 0 || c.name.empty()) continue;
    std::string head = c.name;
    // Pads to the column of 28, or by one space after a longer name, so that name and text never
    // touch.
    head.resize(std::max(kNameWidth, head.size() + 1), ' ');
    if (c.IsOutput()) {
      out += head + "output, read only\n";
      continue;
    }
    std::string takes = Takes(c) + "; default " + PlainText(c, c.defaultPlain);
    // Long lists of texts wrap under the first one.
    std::string line = head;
    std::size_t start = 0;
    while (start < takes.size()) {
      // The subtrahend is capped at 80, so even a very long name leaves 20 characters of room and
      // the unsigned subtraction cannot wrap. A name within the column leaves 72.
      std::size_t room = kLineWidth - std::min(kLineWidth - 20, line.size());
      std::size_t cut = takes.size() - start <= room ? takes.size() : takes.rfind(", ", start + room);
      // rfind() searches back to the start of the text and may find nothing, or a comma on a line
      // already written. The text is then cut hard at the full width, which also makes each pass
      // advance.
      if (cut == std::string::npos || cut <= start) cut = std::min(takes.size(), start + room);
      else if (cut < takes.size()) cut += 1;  // keep the comma on this line
      line += takes.substr(start, cut - start);
      out += line + "\n";
      start = cut;
      while (start < takes.size() && takes[start] == ' ') ++start;
      line = std::string(kNameWidth, ' ');
    }
  }
  return out;
}

}  // namespace kvhost
