// kvhost end to end: render with settings, save and restore the state, read its own output,
// and fail cleanly on bad arguments and modules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tests/host/HostTestUtil.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ctest runs every test in its own process at the same time as others: each process gets
// file names of its own.
std::string ProcessTemp(const std::string& name) {
  return ::testing::TempDir() + "kvhost_" + std::to_string(getpid()) + "_" + name;
}

ToolRun Kvhost(const std::string& args) {
#ifdef KVHOST_PATH
  const std::string out = ProcessTemp("out.txt");
  const std::string err = ProcessTemp("err.txt");
  const std::string cmd = std::string("'") + KVHOST_PATH + "' --module '" + KV_TEST_MODULE + "' " +
                          args + " >'" + out + "' 2>'" + err + "'";
  ToolRun r;
  const int s = std::system(cmd.c_str());
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
#else
  (void)args;
  return ToolRun{};
#endif
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

class KvhostTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef KVHOST_PATH
    GTEST_SKIP() << "kvhost is not built";
#endif
  }
};

TEST_F(KvhostTest, RendersSavesAndRestores) {
  const std::string wav = ProcessTemp("render.wav");
  const std::string state = ProcessTemp("state.bin");
  ToolRun r = Kvhost("--json --channels 3 --rate 44100 --seconds 0.5 --block 100 --set Gain=-6 "
                 "--set Latency=On --set Mode=High --out '" + wav + "' --save-state '" + state + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"effectType\":\"EFN3\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"latency\":64")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"frames\":22050")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"name\":\"Gain\",\"value\":")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"text\":\"High\"")) << r.out;
  // The built-in signal is a -20 dBFS sine, passed through unchanged.
  const std::size_t peakAt = r.out.find("\"outputPeak\":");
  ASSERT_NE(peakAt, std::string::npos);
  EXPECT_NEAR(std::strtod(r.out.c_str() + peakAt + 13, nullptr), 0.1, 1e-4);

  // The state brings the settings back; the output file is read back as input.
  r = Kvhost("--json --load-state '" + state + "' '" + wav + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"channels\":3")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"sampleRate\":44100")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"frames\":22050")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"latency\":64")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"text\":\"-6\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"text\":\"High\"")) << r.out;
}

TEST_F(KvhostTest, FailuresGiveOneLineAndANonZeroExit) {
  const char* cases[] = {"--frob", "--block 0", "--set Gain", "--set Nope=1", "--set Mode=Loud",
                         "--module /nonexistent/module.so", "--module libm.so.6",
                         "/nonexistent/input.wav", "--load-state /nonexistent/state.bin",
                         "--channels 9"};
  for (const char* args : cases) {
    const ToolRun r = Kvhost(args);
    EXPECT_NE(r.status, 0) << args;
    EXPECT_TRUE(r.out.empty()) << args;
    ASSERT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("kvhost: ", 0), 0u) << r.err;
  }
}
