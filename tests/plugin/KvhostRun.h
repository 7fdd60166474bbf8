#pragma once
// kvhost on the meter module, run by the end-to-end tests: a shell command's output, kvhost
// with --json in a settings root of its own, a timed script, a value of its JSON and a host
// control's text.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/plugin/MeterTestUtil.h"

#if defined(KVHOST_PATH) && defined(KV_METER_MODULE)
namespace kvhosttest {

// What a shell command printed; *rc is pclose's status (-1 when it could not start).
inline std::string RunCommand(const std::string& cmd, int* rc) {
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

// kvhost on the meter module with its text report, in a settings root of its own unless one
// is given.
inline std::string RunKvhostText(const std::string& args, int* rc, std::string root = "") {
  if (root.empty()) root = metertest::UseTempSettingsRoot();
  const std::string cmd = "XDG_DATA_HOME='" + root + "' '" KVHOST_PATH "' --module '" KV_METER_MODULE
                          "' " + args + " 2>&1";
  return RunCommand(cmd, rc);
}

// The same with --json.
inline std::string RunKvhost(const std::string& args, int* rc, std::string root = "") {
  return RunKvhostText("--json " + args, rc, root);
}

// The text of the JSON value that follows "key": in out (an object or a number), or "".
inline std::string JsonField(const std::string& out, const std::string& key) {
  const std::size_t at = out.find("\"" + key + "\":");
  if (at == std::string::npos) return "";
  std::size_t i = at + key.size() + 3, end = i;
  if (out[i] == '{') {
    // To the matching brace (no text in this output holds a brace).
    int depth = 0;
    do {
      if (out[end] == '{') ++depth;
      if (out[end] == '}') --depth;
      ++end;
    } while (end < out.size() && depth > 0);
  } else {
    while (end < out.size() && out[end] != ',' && out[end] != '}') ++end;
  }
  return out.substr(i, end - i);
}

// The display text of the host control of that name in kvhost's JSON controls list, or "".
inline std::string ControlText(const std::string& out, const std::string& name) {
  const std::size_t at = out.find("\"name\":\"" + name + "\",");
  if (at == std::string::npos) return "";
  const std::size_t text = out.find("\"text\":\"", at);
  if (text == std::string::npos) return "";
  const std::size_t from = text + 8;
  return out.substr(from, out.find('"', from) - from);
}

inline constexpr char kEbu[] =
    "--set 'WFilter Mode=Leq(K)' --set 'Gating mode=G10' --set 'ML Integration Time=400' "
    "--set 'Peak Mode=True Peak' --set 'Loudness Range Mode=LRA'";

// Runs kvhost with a script of the given lines, over 10 s of the built-in sine unless `input`
// names other audio (options, then the file).
// With text, the text report instead of the JSON.
inline std::string RunScript(const std::string& lines, int* rc, const std::string& input = " --seconds 10",
                             bool text = false) {
  const std::string script = "/tmp/kv-meter-script-" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(script);
    out << lines;
  }
  const std::string args = std::string(kEbu) + " --script '" + script + "'" + input;
  const std::string out = text ? RunKvhostText(args, rc) : RunKvhost(args, rc);
  std::remove(script.c_str());
  return out;
}

}  // namespace kvhosttest
#endif
