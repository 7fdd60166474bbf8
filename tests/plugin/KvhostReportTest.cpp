// kvhost's report over the meter module as a user reads it: a factory preset chosen by name
// after a state restored under that name.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plugin/KvhostRun.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE) && defined(KV_MEASURE_PATH)
namespace {

using kvhosttest::JsonField;
using kvhosttest::RunCommand;
using kvhosttest::RunKvhost;
using kvhosttest::RunKvhostText;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

std::string TempPath(const std::string& name) {
  return "/tmp/kv-report-" + std::to_string(getpid()) + "-" + name;
}

// A state saved under a factory preset's name gives the working preset that name; the name
// then still chooses the factory preset, whose K-weighting and gate measure the -23 dBFS sine
// as -23.0 LUFS. The working preset keeps its index.
TEST(KvhostReport, AFactoryPresetsNameChoosesItAfterAStateRestoredUnderIt) {
  const std::string state = TempPath("ebu.state");
  int rc = 0;
  const std::string saved =
      RunKvhost("--seconds 1 --preset 'EBU R128 LUFS +18' --save-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << saved.substr(0, 400);

  const std::string list = RunKvhost("--list-presets --load-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << list.substr(0, 400);
  EXPECT_TRUE(Has(list, "{\"index\":0,\"name\":\"EBU R128 LUFS +18\"}")) << list.substr(0, 400);
  EXPECT_TRUE(Has(list, "{\"index\":3,\"name\":\"EBU R128 LUFS +18\"}")) << list.substr(0, 400);

  struct Case {
    const char* preset;
    const char* weighting;
    const char* gate;
  };
  const Case cases[] = {
      {"'EBU R128 LUFS +18'", "Leq(K)", "G10"},
      {"'ebu r128 lufs +18'", "Leq(K)", "G10"},  // case-blind
      {"3", "Leq(K)", "G10"},
      {"0", "Off", "Off"},  // the working preset by its index: its own settings
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    const std::string args = "--seconds 10 --load-state '" + state + "' --preset " + c.preset;
    const std::string out = RunKvhost(args, &rc);
    ASSERT_EQ(rc, 0) << out.substr(0, 400);
    const std::string mode = JsonField(out, "mode");
    EXPECT_TRUE(Has(mode, std::string("\"weighting\":\"") + c.weighting + "\"")) << mode;
    EXPECT_TRUE(Has(mode, std::string("\"gate\":\"") + c.gate + "\"")) << mode;
    if (std::string(c.weighting) == "Leq(K)") {
      EXPECT_NEAR(std::atof(JsonField(JsonField(out, "last"), "integrated").c_str()), -23.0, 0.05);
      const std::string text = RunKvhostText(args, &rc);
      EXPECT_TRUE(Has(text, "\n  mode        weighting \"Leq(K)\", gate \"G10\",")) << text.substr(0, 600);
      EXPECT_TRUE(Has(text, "\n  integrated  -23.0 LUFS, +0.0 LU from the target -23.0 LUFS\n"))
          << text.substr(0, 600);
    }
  }
  std::remove(state.c_str());
}

}  // namespace
#endif
