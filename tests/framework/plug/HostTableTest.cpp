// Host identification.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FrameworkTestPlug.h"
#include "framework/plug/HostTable.h"

namespace {

using kvplug::LookUpHost;

// Checks how a host's name becomes a numeric id, how an id becomes a display name, and how a
// plug-in object reports both. The lookup ignores case and finds a key inside a longer name; where
// several keys fit, the one tested first decides. Id 0 stands for no match, which includes an
// empty or null name.
TEST(HostTable, RealHostNames) {
  const struct {
    const char* name;
    int id;
  } table[] = {
      {"ProTools", 2},
      {"Pro Tools", 0},  // a blank between Pro and Tools matches no key
      {"Ableton Live 11 Suite", 9},
      {"LiveProfessor 2", 45},
      {"Adobe Audition CC", 17},
      {"Cool Edit Pro GOLD", 17},       // "gold" when no earlier key matches
      {"Cubase Live Edition", 3},        // "cubase" first of all
      {"Vegas Pro 19", 6},
      {"Bitwig", 0},                     // the key is "bitwig studio"
      {"Bitwig Studio", 33},
      {"REAPER", 1},
      {"Studio One (PreSonus)", 26},
      {"Logic Pro X", 21},
      {"FL Studio (Fruity Loops)", 7},
      {"Tracktion Waveform 12", 32},
      {"SADiE 6", 40},
      {"iZotope RX 10 Audio Editor", 37},
      {"Blue Cat's VST Host", 39},
      {"GoldWave gwvst bridge", 17},    // "gold" is tested long before "gwvst"
      {"Digital Performer 11", 23},
      {"", 0},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LookUpHost(row.name), row.id);
  }
  EXPECT_EQ(LookUpHost(nullptr), 0);
}

TEST(HostTable, LongNamesAreCutAt255) {
  std::string name(255, 'x');
  EXPECT_EQ(LookUpHost((name + "reaper").c_str()), 0);
  EXPECT_EQ(LookUpHost((std::string(249, 'x') + "reaper").c_str()), 1);
}

TEST(HostTable, DisplayNames) {
  char out[kvplug::kHostDisplayNameSize];
  EXPECT_STREQ(kvplug::GetHostNameById(2, out), "ProTools");
  EXPECT_STREQ(kvplug::GetHostNameById(37, out), "iZotope RX Audio Editor");
  // Ids without a display name share one fallback, as do negative and too large ones. Id 6 is
  // among them although the lookup does return it.
  for (int id : {0, 6, 10, 11, 19, 46, -1, 1000}) EXPECT_STREQ(kvplug::HostDisplayName(id), "Unknown");
  EXPECT_STREQ(kvplug::HostDisplayName(26), "StudioOne");
}

TEST(HostTable, LowerCopy) {
  char dst[16];
  // Only ASCII letters are lowered; the two bytes of the accented capital pass through unchanged.
  // The result counts bytes: 4 + 2 + 1 = 7.
  EXPECT_EQ(kvplug::ToLowerCopy(dst, "AbC-\xC3\x89z"), 7);
  EXPECT_STREQ(dst, "abc-\xC3\x89z");
}

TEST(HostTable, ApiTexts) {
  EXPECT_STREQ(kvplug::ApiText(3), "RTAS");
  EXPECT_STREQ(kvplug::ApiText(0), "VST2");
  EXPECT_STREQ(kvplug::ApiText(5), "App");
  EXPECT_STREQ(kvplug::ApiText(-1), "");
  EXPECT_STREQ(kvplug::ApiText(6), "");
}

TEST(HostTable, PlugBaseIdentity) {
  TestPlug plug;
  // Before SetHost the id is -1, which keeps it apart from the 0 of an unrecognised name.
  EXPECT_EQ(plug.QueryHostId(), -1);
  EXPECT_STREQ(plug.PluginApiText(), "RTAS");
  // The module names the architecture it was built for, not a fixed one.
  EXPECT_STREQ(plug.ArchitectureText(), sizeof(void*) == 8 ? "x64" : "x32");
  plug.SetHost("ProTools", 0x000A0203);
  EXPECT_EQ(plug.mHostId, 2);
  EXPECT_EQ(plug.mHostVersion, 0x000A0203);
  std::string name;
  plug.HostNameText(&name);
  EXPECT_EQ(name, "ProTools");
  // The reported name comes from the table, not from the string passed in.
  plug.SetHost("Something Else", 1);
  plug.HostNameText(&name);
  EXPECT_EQ(name, "Unknown");
}

}  // namespace
