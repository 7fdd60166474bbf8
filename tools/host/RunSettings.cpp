/*
 * Turns the names and values a run was asked to set into resolved settings, and refuses a script
 * with a line due after the end of the audio. An empty StepError means success, and the first
 * failure ends the work with its line of text. The --fit-channels settings go into the list before
 * the --set values, so a --set of the same parameter stands later in it.
 */
#include "tools/host/RunSettings.h"

#include <cmath>
#include <cstdio>

#include "tools/common/ChannelLayout.h"

namespace kvhost {

namespace {

StepError Resolve(const std::vector<ControlDescription>& controls, const std::string& name,
                  const std::string& value, std::vector<ControlSetting>* sets) {
  ControlSetting setting;
  std::string error, warning;
  if (!ResolveSetting(controls, name, value, &setting, &error, &warning)) return error;
  // A warning does not stop the run; the setting is still added below.
  if (!warning.empty()) Warn(warning);
  sets->push_back(setting);
  return {};
}

StepError FitChannels(const std::vector<ControlDescription>& controls, const HostAudioSource& in,
                      std::vector<ControlSetting>* sets) {
  const int config = kvtool::ConfigForChannels(in.Channels());
  if (!FindControlNamed(controls, "Channel Config"))
    return "--fit-channels: the module has no \"Channel Config\" parameter";
  StepError failed = Resolve(controls, "Channel Config", std::to_string(config), sets);
  const kvtool::RoutingChoice routing = kvtool::RoutingForFile(in.Channels(), in.ChannelMap());
  // A negative routing means no choice was made, and then only the configuration is set.
  if (failed.empty() && routing.routing >= 0)
    failed = Resolve(controls, "Channel Routing", std::to_string(routing.routing), sets);
  return failed;
}

}  // namespace

StepError ResolveSettings(const HostOptions& o, const HostInstance& inst,
                          const HostAudioSource& in, RunSettings* settings) {
  const std::vector<ControlDescription> controls = DescribeControls(inst);
  if (o.fitChannels) {
    if (StepError failed = FitChannels(controls, in, &settings->sets); !failed.empty()) return failed;
  }
  for (const auto& [name, value] : o.sets) {
    if (StepError failed = Resolve(controls, name, value, &settings->sets); !failed.empty())
      return failed;
  }
  std::string error;
  std::vector<std::string> warnings;
  if (!ResolveScriptSettings(controls, &settings->script, &error, &warnings))
    return "script " + o.script + " " + error;
  for (const std::string& w : warnings) Warn("script " + o.script + " " + w);
  return {};
}

StepError CheckScriptTimes(const HostOptions& o, const HostScript& script,
                           const HostAudioSource& in) {
  if (!in.LengthKnown()) return {};
  for (const ScriptLine& line : script.lines) {
    // Compared in whole frames, and a line exactly at the end passes: with 480000 frames at 48000
    // Hz, 10 s gives 480000 and is kept, while 10.001 s gives 480048 and is refused.
    if (std::llround(line.at * in.Rate()) <= in.Frames()) continue;
    char why[160];
    std::snprintf(why, sizeof why, "line %d runs at %g s, after the end of the audio (%g s)",
                  line.lineNo, line.at, static_cast<double>(in.Frames()) / in.Rate());
    return "script " + o.script + " " + why;
  }
  return {};
}

}  // namespace kvhost
