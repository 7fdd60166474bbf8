// kvhost's timed script and its control settings, read without a module: times, line kinds,
// refused lines with their numbers, and NAME=VALUE against a fixed set of controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hostlib/HostFacing.h"
#include "tools/host/ControlSettings.h"
#include "tools/host/HostScript.h"

namespace {

using kvhost::ControlDescription;
using kvhost::ScriptLine;

// Fields count from the right as seconds, minutes and hours: "1:02:03.5" is 3600 + 120 + 3.5 =
// 3723.5. Only the last field may carry a fraction, so "1.5:00" is refused, and a seconds field
// after a colon stays below 60, so "1:60" is refused while "0:59.9" is taken. Signs, units,
// exponents and a fourth field are refused as well.
TEST(HostScriptTime, SecondsAndClockForms) {
  struct Case {
    const char* text;
    bool ok;
    double seconds;
  };
  const Case cases[] = {
      {"0", true, 0.0},        {"12.5", true, 12.5},      {"1:30", true, 90.0},
      {"1:02:03.5", true, 3723.5}, {"0:59.9", true, 59.9}, {"10:00", true, 600.0},
      {"-1", false, 0},        {"+1", false, 0},          {"1:60", false, 0},
      {"1.5:00", false, 0},    {"1:2:3:4", false, 0},     {"", false, 0},
      {"1:", false, 0},        {"inf", false, 0},         {"nan", false, 0},
      {"5s", false, 0},        {"1e300", false, 0},
  };
  for (const Case& c : cases) {
    double s = -1.0;
    EXPECT_EQ(kvhost::ParseScriptTime(c.text, &s), c.ok) << c.text;
    // The seconds are compared only for accepted texts; what a refused text leaves in `s` is not
    // pinned here.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(s, c.seconds) << c.text;
    }
  }
}

// The comment, the blank line and the three "at" lines make no entry of their own but still count
// in lineNo, so twelve lines of text give seven entries.
TEST(HostScript, LinesTakeTheTimeOfTheAtAboveThem) {
  kvhost::HostScript script;
  std::string error;
  // The text mixes forms on purpose: a CRLF ending, a setting in quotes, and blanks around "=" and
  // at the line's end. "at 90" repeats the time of "at 1:30", so an equal time is accepted; only
  // an earlier one is refused.
  ASSERT_TRUE(kvhost::ParseHostScript("# before the audio\r\n"
                                      "set \"Gating mode=G10\"\n"
                                      "stop\n"
                                      "\n"
                                      "at 5\n"
                                      "play\n"
                                      "click 10 20 shift\n"
                                      "at 1:30\n"
                                      "locate 0:10\n"
                                      "set PreGain = -6 \n"
                                      "at 90\n"
                                      "text a b\n",
                                      &script, &error))
      << error;
  // The loop below indexes `expected` by the script's size, so a wrong count has to end the test
  // here before it reads past the table.
  ASSERT_EQ(script.lines.size(), 7u);
  // Lines above the first "at" have time 0. Entries 4 to 6 all stand at 90 s, the first two from
  // "at 1:30" and the last from "at 90".
  const struct {
    ScriptLine::Kind kind;
    int lineNo;
    double at;
  } expected[] = {{ScriptLine::kSet, 2, 0.0},     {ScriptLine::kStop, 3, 0.0},
                  {ScriptLine::kPlay, 6, 5.0},    {ScriptLine::kEditor, 7, 5.0},
                  {ScriptLine::kLocate, 9, 90.0}, {ScriptLine::kSet, 10, 90.0},
                  {ScriptLine::kEditor, 12, 90.0}};
  for (std::size_t i = 0; i < script.lines.size(); ++i) {
    EXPECT_EQ(script.lines[i].kind, expected[i].kind) << i;
    EXPECT_EQ(script.lines[i].lineNo, expected[i].lineNo) << i;
    EXPECT_DOUBLE_EQ(script.lines[i].at, expected[i].at) << i;
  }
  // The quotes enclose the whole NAME=VALUE and are taken off before it is split, while the blank
  // inside the name is kept.
  EXPECT_EQ(script.lines[0].name, "Gating mode");
  EXPECT_EQ(script.lines[0].value, "G10");
  EXPECT_EQ(script.lines[5].name, "PreGain");
  EXPECT_EQ(script.lines[5].value, "-6");
  // A locate line holds two times: `at` is when it runs (90 s), `seconds` is the position it jumps
  // to (0:10 = 10 s).
  EXPECT_DOUBLE_EQ(script.lines[4].seconds, 10.0);
  // Commands for the editor share the kind kEditor and are told apart by the action's verb. "text"
  // takes the rest of its line, blank included, as one string.
  EXPECT_EQ(script.lines[3].action.verb, "click");
  EXPECT_EQ(script.lines[6].action.text, "a b");
  EXPECT_TRUE(script.HasEditorLines());
  EXPECT_DOUBLE_EQ(script.LastTime(), 90.0);
}

// The host's chunk calls at their time: a save and a restore of the running instance.
TEST(HostScript, StateLinesNameTheirFile) {
  kvhost::HostScript script;
  std::string error;
  // Two commands follow "at 2", so one time serves every line up to the next "at". The path is
  // whatever follows the command word.
  ASSERT_TRUE(kvhost::ParseHostScript("at 1\nsave-state mix.state\nat 2\nload-state old.state\n"
                                      "save-state again.state\n",
                                      &script, &error))
      << error;
  ASSERT_EQ(script.lines.size(), 3u);
  EXPECT_EQ(script.lines[0].kind, ScriptLine::kSaveState);
  EXPECT_EQ(script.lines[0].path, "mix.state");
  EXPECT_EQ(script.lines[1].kind, ScriptLine::kLoadState);
  EXPECT_EQ(script.lines[1].path, "old.state");
  EXPECT_DOUBLE_EQ(script.lines[1].at, 2.0);
  // Saving and restoring state goes through the host, not the editor window, so these lines must
  // not make the script count as one with editor lines.
  EXPECT_FALSE(script.HasEditorLines());
  EXPECT_EQ(script.lines[2].kind, ScriptLine::kSaveState);
  EXPECT_EQ(script.lines[2].path, "again.state");
}

TEST(HostScript, BadLinesAreRefusedWithTheirNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"play\nplya\n", "line 2: unknown command plya"},
      {"at 5\nat 3\n", "line 2: at 3 comes before at 5 of line 1"},
      {"at\n", "line 1: at needs a time"},
      {"at 1 2\n", "line 1: at needs a time"},
      {"at soon\n", "line 1: bad time soon"},
      {"# c\nplay now\n", "line 2: play takes nothing after it"},
      {"locate -3\n", "line 1: bad time -3"},
      {"set Gain\n", "line 1: set needs NAME=VALUE"},
      {"set =3\n", "line 1: set needs NAME=VALUE"},
      {"at 1\nclick 5\n", "line 2: click needs 2 numbers"},
      {"click 5 inf\n", "line 1: bad word inf"},
      {"menu 1/x\n", "line 1: bad menu path 1/x"},
      {"save-state\n", "line 1: save-state needs a file"},
      {"at 2\nload-state a.state b.state\n", "line 2: load-state needs a file"},
      // Numbers are decimal, counts not negative, colour parts 0 to 255.
      {"at 0x1\n", "line 1: bad time 0x1"},
      {"at 1e1\n", "line 1: bad time 1e1"},
      {"click 0x10 5\n", "line 1: bad word 0x10"},
      {"click 1e3 5\n", "line 1: bad word 1e3"},
      {"tick -1\n", "line 1: tick needs a whole count of 0 or more"},
      {"tick 1.5\n", "line 1: tick needs a whole count of 0 or more"},
      {"color 256 0 0\n", "line 1: color needs three whole numbers from 0 to 255"},
      {"color 0 -1 0\n", "line 1: color needs three whole numbers from 0 to 255"},
      // Other bytes than printable ASCII are shown escaped, a NUL byte too.
      {"cl\x01" "ck 1 2\n", "line 1: unknown command cl\\x01ck ("},
  };
  for (const auto& c : cases) {
    kvhost::HostScript script;
    std::string error;
    EXPECT_FALSE(kvhost::ParseHostScript(c.text, &script, &error)) << c.text;
    // rfind with position 0 can match only at the start of the string, so this is a starts-with
    // test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST(HostScript, AnErrorShowsALongLineCutAndItsBytesEscaped) {
  // The text is joined from pieces because a std::string built from a plain C string would end at
  // the NUL. The message must show the "k" behind it, which proves that parsing goes by length.
  const std::string nul = std::string("cli", 3) + std::string(1, '\0') + "k 1 2\n";
  kvhost::HostScript script;
  std::string error;
  EXPECT_FALSE(kvhost::ParseHostScript(nul, &script, &error));
  EXPECT_EQ(error.rfind("line 1: unknown command cli\\x00k (at, play", 0), 0u) << error;

  // Two lines with a word of 8 << 20 = 8388608 bytes each, one as the command and one as a number,
  // so both ways of quoting a word in an error are tried.
  for (const std::string& line : {std::string(8 << 20, 'x'),
                                  "click 1 " + std::string(8 << 20, '7')}) {
    // `script` and `error` still hold the results of the previous failure, so the new message has
    // to replace the old one, not be appended to it.
    EXPECT_FALSE(kvhost::ParseHostScript("play\n" + line + "\n", &script, &error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error.substr(0, 100);
    EXPECT_LT(error.size(), 500u) << error.substr(0, 100);
    // The count is the length of the last word. Without a blank rfind gives npos, and the unsigned
    // arithmetic wraps round to the whole size, so both lines expect 8388608.
    EXPECT_NE(error.find("... (" + std::to_string(line.size() - line.rfind(' ') - 1) + " bytes)"),
              std::string::npos)
        << error.substr(0, 400);
  }
}

// A control whose value is an item's position, counted from 0. The range fields are left at their
// defaults, since the items alone bound the value.
ControlDescription List(long index, const char* name, std::vector<std::string> items,
                        int kind = hostlib::kControlList) {
  ControlDescription c;
  c.index = index;
  c.name = name;
  c.kind = kind;
  c.items = std::move(items);
  return c;
}

// A step of 0 means none is given, and the listing then leaves the step out.
ControlDescription Numeric(long index, const char* name, int kind, double lo, double hi,
                           double step = 0.0) {
  ControlDescription c;
  c.index = index;
  c.name = name;
  c.kind = kind;
  c.minValue = lo;
  c.maxValue = hi;
  c.step = step;
  return c;
}

// One control for each way a value is read. The indices start at 1, which lets the case table
// below use 0 for a refused setting.
std::vector<ControlDescription> Controls() {
  ControlDescription spare;  // a parameter without a kind
  spare.index = 6;
  spare.name = "Spare";
  return {List(1, "Master Bypass", {"off", "on"}, hostlib::kControlOnOff),
          List(2, "Gating mode", {"Off", "G8", "G10", "Dial"}),
          Numeric(3, "PreGain", hostlib::kControlLinear, -60.0, 60.0, 0.1),
          Numeric(4, "Sync", hostlib::kControlDiscrete, 0.0, 1.0),
          Numeric(5, "OUT:IL", hostlib::kControlLinear, -144.0, 144.0),
          spare,
          List(7, "Peak Mode", {"Peak", "True Peak"})};
}

TEST(HostControlSettings, NamesAndValuesResolveOrNameTheNearest) {
  const std::vector<ControlDescription> controls = Controls();
  struct Case {
    const char* name;
    const char* value;
    long index;  // 0: refused
    double plain;
    const char* message;  // the start of the error or warning ("" for none)
  };
  // A number beyond a numeric range is moved to the nearest limit with a warning: PreGain=99 gives
  // 60. A list has no such fallback: four items take 0 to 3, so "4" is refused. A fraction for a
  // whole-number control is refused too, not rounded.
  const Case cases[] = {
      {"Gating mode", "G10", 2, 2.0, ""},
      {"gating MODE", "g10", 2, 2.0, ""},  // case-blind when one control and text match
      {"Gating mode", "3", 2, 3.0, ""},    // a bare number is an item number in range
      {"Gating mode", "4", 0, 0, "'4' is no value of 'Gating mode'. It takes \"Off\""},
      {"Gating mode", "G11", 0, 0, "'G11' is no value of 'Gating mode'; did you mean \"G10\""},
      {"Gating mode", "1.5", 0, 0, "'1.5' is no value"},
      {"Gating mod", "G10", 0, 0, "no parameter named 'Gating mod'; did you mean \"Gating mode\"?"},
      {"Frobnicate", "1", 0, 0, "no parameter named 'Frobnicate' (kvhost --list-params"},
      {"Spare", "1", 0, 0, "no parameter named 'Spare'"},
      {"PreGain", "-6", 3, -6.0, ""},
      {"PreGain", "99", 3, 60.0, "PreGain=99 is beyond its range -60 to 60; 60 is used"},
      {"PreGain", "-1000000000", 3, -60.0, "PreGain=-1000000000 is beyond its range"},
      {"PreGain", "+2.5", 3, 2.5, ""},
      {"PreGain", ".5", 3, 0.5, ""},
      // Numbers are decimal: no hexadecimal, no exponent, no blanks.
      {"PreGain", "0x10", 0, 0, "'0x10' is no value of 'PreGain': it takes a decimal number"},
      {"PreGain", "1e1", 0, 0, "'1e1' is no value"},
      {"PreGain", " 5", 0, 0, "' 5' is no value"},
      {"PreGain", "5.", 3, 5.0, ""},
      {"PreGain", "-", 0, 0, "'-' is no value"},
      {"Gating mode", "0x2", 0, 0, "'0x2' is no value of 'Gating mode'"},
      {"PreGain", "loud", 0, 0, "'loud' is no value of 'PreGain': it takes a decimal number from -60 to 60"},
      {"PreGain", "nan", 0, 0, "'nan' is no value"},
      {"PreGain", "", 0, 0, "'' is no value"},
      {"Sync", "1", 4, 1.0, ""},
      {"Sync", "0.5", 0, 0, "'0.5' is no value of 'Sync': it takes a whole number from 0 to 1"},
      {"Sync", "7", 4, 1.0, "Sync=7 is beyond its range 0 to 1; 1 is used"},
      {"OUT:IL", "-23", 0, 0, "'OUT:IL' is a measurement output"},
      {"Master Bypass", "on", 1, 1.0, ""},
      {"Peak Mode", "true peak", 7, 1.0, ""},
  };
  for (const Case& c : cases) {
    kvhost::ControlSetting s;
    std::string error, warning;
    const bool ok = kvhost::ResolveSetting(controls, c.name, c.value, &s, &error, &warning);
    const std::string what = std::string(c.name) + "=" + c.value;
    ASSERT_EQ(ok, c.index != 0) << what << ": " << error;
    if (ok) {
      EXPECT_EQ(s.index, c.index) << what;
      EXPECT_DOUBLE_EQ(s.plain, c.plain) << what;
      // An empty prefix matches any text, so the cases without a message need the separate check
      // below that no warning was given.
      EXPECT_EQ(warning.rfind(c.message, 0), 0u) << what << " warned: " << warning;
      if (!*c.message) {
        EXPECT_TRUE(warning.empty()) << what << " warned: " << warning;
      }
    } else {
      EXPECT_EQ(error.rfind(c.message, 0), 0u) << what << " gave: " << error;
    }
  }
}

TEST(HostControlSettings, ScriptSettingsResolveWithTheirLineNumbers) {
  kvhost::HostScript script;
  std::string error;
  ASSERT_TRUE(kvhost::ParseHostScript("set PreGain=99\nat 2\nset Gating mode=Dial\n"
                                      "set Peak Mod=Peak\n",
                                      &script, &error));
  std::vector<std::string> warnings;
  EXPECT_FALSE(kvhost::ResolveScriptSettings(Controls(), &script, &error, &warnings));
  EXPECT_EQ(error.rfind("line 4: no parameter named 'Peak Mod'; did you mean \"Peak Mode\"", 0), 0u)
      << error;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("line 1: PreGain=99 is beyond", 0), 0u) << warnings[0];
  EXPECT_EQ(script.lines[1].setting.index, 2);
  EXPECT_DOUBLE_EQ(script.lines[1].setting.plain, 3.0);
}

TEST(HostControlSettings, TheListNamesRangesTextsAndDefaults) {
  // Names are padded so that the descriptions start at one column, and the expected strings pin
  // that padding.
  const std::string list = kvhost::ListControls(Controls());
  // A list's default is printed as the item's text, not its number: value 0 appears as "Off".
  EXPECT_NE(list.find("Gating mode                 \"Off\", \"G8\", \"G10\", \"Dial\"; default \"Off\"\n"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("PreGain                     a decimal number from -60 to 60 (step 0.1); default 0\n"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("Sync                        a whole number from 0 to 1; default 0\n"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("OUT:IL                      output, read only\n"), std::string::npos) << list;
  // A parameter without a kind is left out of the list, just as setting it by name is refused.
  EXPECT_EQ(list.find("Spare"), std::string::npos) << list;
}

}  // namespace
