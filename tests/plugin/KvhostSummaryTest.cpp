// kvhost's summary over the meter module for the stretches a user leaves out: metering paused
// by a script or the tool bar's switch, a transport that never started under Sync, a
// measurement that stopped with the transport; and a restored history played on, its CSV in
// time order and the summary saying where the restored records end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/plugin/KvhostRun.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace {

using kvhosttest::JsonField;
using kvhosttest::RunKvhost;
using kvhosttest::RunKvhostText;
using kvhosttest::RunScript;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

struct CoverageCase {
  const char* name;
  const char* script;
  const char* says;  // "": every frame measured, no such line
};

class KvhostCoverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(KvhostCoverage, SaysHowMuchWasMeasuredWhenNotAllOfItWasAndWhyNothingWas) {
  const CoverageCase& c = GetParam();
  int rc = 0;
  const std::string out =
      RunScript(c.script, &rc, " --set 'GUI Scale=100%' --seconds 3", /*text=*/true);
  ASSERT_EQ(rc, 0) << out.substr(0, 800);
  if (*c.says) {
    EXPECT_TRUE(Has(out, c.says)) << c.script << "\n" << out.substr(0, 800);
  } else {
    EXPECT_FALSE(Has(out, "\n  measured  ")) << out.substr(0, 800);
  }
  EXPECT_FALSE(Has(out, "shorter than the four records")) << out.substr(0, 800);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KvhostCoverage,
    ::testing::Values(
        CoverageCase{"Whole", "", ""},
        CoverageCase{"PausedByAScript", "at 1\nset Play=0\nat 2\nset Play=1\n",
                     "\n  measured    0:02.0 of 0:03.0: metering was off from 0:01.0 to 0:02.0\n"},
        // The tool bar's play switch at 100 %.
        CoverageCase{"PausedByTheToolBar", "at 1\nclick 204 23\nat 2\nclick 204 23\n",
                     "\n  measured    0:02.0 of 0:03.0: metering was off from 0:01.0 to 0:02.0\n"},
        CoverageCase{"PausedTwice", "at 0.5\nset Play=0\nat 0.6\nset Play=1\nat 2.5\nset Play=0\n",
                     "\n  measured    0:02.4 of 0:03.0: metering was off from 0:00.5 to 0:00.6 and "
                     "from 0:02.5 to 0:03.0\n"},
        CoverageCase{"StoppedUnderSync", "set Sync=1\nat 2\nstop\n",
                     "\n  measured    0:02.0 of 0:03.0: the transport was stopped (Sync on) from "
                     "0:02.0 to 0:03.0\n"},
        CoverageCase{"NeverStartedUnderSync", "set Sync=1\nstop\n",
                     "\n  measurement none: the transport never started (Sync on)\n"},
        CoverageCase{"MeteringOff", "set Play=0\n", "\n  measurement none: metering was off\n"}),
    [](const ::testing::TestParamInfo<CoverageCase>& info) { return std::string(info.param.name); });

TEST(KvhostSummary, TheJsonSaysHowMuchWasMeasuredAndWhyNothingWas) {
  int rc = 0;
  const std::string paused = RunScript("at 1\nset Play=0\nat 2\nset Play=1\n", &rc, " --seconds 3");
  ASSERT_EQ(rc, 0) << paused.substr(0, 800);
  EXPECT_TRUE(Has(paused, "\"measured\":{\"seconds\":2,\"frames\":96000,\"ofSeconds\":3,"
                          "\"unmeasured\":[{\"fromSeconds\":1,\"toSeconds\":2,\"why\":\"metering was off\"}]}"))
      << paused.substr(0, 800);
  const std::string never = RunScript("set Sync=1\nstop\n", &rc, " --seconds 3");
  ASSERT_EQ(rc, 0) << never.substr(0, 800);
  EXPECT_TRUE(Has(never, ",\"whyNone\":\"the transport never started (Sync on)\"}")) << never.substr(0, 800);
  const std::string whole = RunKvhost("--seconds 3", &rc);
  EXPECT_TRUE(Has(whole, "\"measured\":null,")) << whole.substr(0, 800);
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(KvhostSummary, ARestoredHistoryPlayedOnStaysInTimeOrder) {
  const std::string tag = std::to_string(getpid());
  const std::string state = "/tmp/kv-summary-" + tag + ".state";
  const std::string csv = "/tmp/kv-summary-" + tag + ".csv";
  int rc = 0;
  const std::string first = RunKvhost("--seconds 3 --save-state '" + state + "'", &rc);
  ASSERT_EQ(rc, 0) << first.substr(0, 400);
  ASSERT_EQ(JsonField(first, "records"), "30");
  // Reopened, played on for 2 s, and the CSV exported through its button at the end.
  const std::string out = RunScript("at 2\npanel " + csv + "\nclick 496 22\n", &rc,
                                    " --set 'GUI Scale=100%' --seconds 2 --load-state '" + state + "'",
                                    /*text=*/true);
  ASSERT_EQ(rc, 0) << out.substr(0, 800);
  const std::vector<std::string> lines = Lines(csv);
  ASSERT_GT(lines.size(), 40u) << out.substr(0, 800);
  // Every row a tenth after the one above it, across the restored records' end.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    char want[48];
    std::snprintf(want, sizeof want, "00:00:%02zu.%zu,", (i - 1) / 10, (i - 1) % 10);
    ASSERT_EQ(lines[i].rfind(want, 0), 0u) << "row " << i << ": " << lines[i];
  }
  EXPECT_TRUE(Has(out, "\n  restored    30 records from " + state +
                           ", 00:00:00.0 to 00:00:02.9; the new measurement follows from "
                           "00:00:03.0 (" + std::to_string(lines.size() - 31) +
                           " records), and the readings below are of the new audio alone\n"))
      << out.substr(0, 800);
  // A new start after the restore empties the restored records, and the summary says so.
  const std::string emptied =
      RunKvhostText("--seconds 1 --load-state '" + state + "' --set PreGain=1", &rc);
  ASSERT_EQ(rc, 0) << emptied.substr(0, 800);
  EXPECT_TRUE(Has(emptied, "\n  restored    30 records from " + state +
                               ", emptied when the measurement started anew\n"))
      << emptied.substr(0, 800);
  const std::string json = RunKvhost("--seconds 0.5 --load-state '" + state + "'", &rc);
  EXPECT_TRUE(Has(json, "\"restored\":{\"file\":\"" + state + "\",\"count\":30,\"kept\":true,"
                        "\"firstTime\":\"00:00:00.0\",\"lastTime\":\"00:00:02.9\",\"newRecords\":"))
      << json.substr(0, 800);
  std::remove(state.c_str());
  std::remove(csv.c_str());
}

}  // namespace
#endif
