// kvhost's --preset NAME|INDEX against a preset list as a restored state leaves it: the working
// preset 0 under the name of a factory preset, names matched exactly, then case-blind, then
// as an index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/host/PresetChoice.h"

namespace {

using Preset = kvhost::HostInstance::Preset;

TEST(PresetChoice, AFactoryPresetsNameNamesItThoughTheWorkingPresetSharesIt) {
  const std::vector<Preset> restored = {{0, "EBU R128 LUFS +18"}, {1, "EBU R128 LUFS +27"},
                                        {2, "Twin"},              {3, "EBU R128 LUFS +18"},
                                        {4, "twin"},              {5, "7"}};
  const std::vector<Preset> fresh = {{0, "Init"}, {1, "EBU R128 LUFS +27"}, {2, "My Mix"}};
  struct Case {
    const std::vector<Preset>* presets;
    const char* which;
    long index;  // -1: refused
  };
  const Case cases[] = {
      {&restored, "EBU R128 LUFS +18", 3},
      {&restored, "ebu r128 lufs +18", 3},  // case-blind, one later preset
      {&restored, "EBU R128 LUFS +27", 1},
      {&restored, "Twin", 2},                // exact beats case-blind
      {&restored, "TWIN", -1},               // case-blind, two presets
      {&restored, "7", 5},                   // a name before an index
      {&restored, "0", 0},                   // the working preset by its index
      {&restored, "6", -1},
      {&fresh, "Init", 0},                   // a name no later preset has
      {&fresh, "init", 0},
      {&fresh, "my mix", 2},
      {&fresh, "2", 2},
      {&fresh, "No Such", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    long index = -1;
    std::string error;
    EXPECT_EQ(kvhost::FindPreset(*c.presets, c.which, &index, &error), c.index >= 0) << error;
    if (c.index >= 0) {
      EXPECT_EQ(index, c.index);
    } else {
      EXPECT_NE(error.find("--list-presets lists them"), std::string::npos) << error;
    }
  }
}

}  // namespace
