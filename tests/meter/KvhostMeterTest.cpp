// The meter module end to end: kvhost loads it as a host does, renders audio through it and
// reports what the host sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/meter/MeterTestUtil.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace {

// The returned text mixes kvhost's output and error streams. `rc` gets pclose's raw wait status,
// not an exit code: 0 still means a clean exit, but exit code 1 reads as 256.
std::string RunKvhost(const std::string& args, int* rc) {
  const std::string root = metertest::UseTempSettingsRoot();
  // `args` goes in unquoted so that the shell splits it into options; values with spaces or
  // parentheses must bring their own quotes.
  const std::string cmd = "XDG_DATA_HOME='" + root + "' '" KVHOST_PATH "' --module '" KV_METER_MODULE
                          "' --json " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    *rc = -1;
    return out;
  }
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  *rc = pclose(p);
  return out;
}

TEST(KvhostMeter, RendersThroughTheModuleAndReportsTheLimiterLatency) {
  struct Case {
    const char* args;
    const char* latency;
  };
  // The comma closes the number: without it, 127 would also match 1270.
  for (const Case c : {Case{"--set 'WFilter Mode=Leq(K)' --set 'Gating mode=G10'", "\"latency\":0,"},
                       Case{"--set 'Enable Limiter=On'", "\"latency\":127,"}}) {
    int rc = 0;
    const std::string out = RunKvhost(c.args, &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("\"product\":\"Korvanelle\""), std::string::npos) << out;
    EXPECT_NE(out.find(c.latency), std::string::npos) << out.substr(0, 400);
  }
}

}  // namespace
#endif
