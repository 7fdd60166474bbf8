// kvhost: a command-line host for plug-in modules. It loads a module, places one instance for
// the audio's channel count, streams the audio (a file read with libsndfile, or a built-in
// test signal) through it in host blocks while a timed script plays the user's part, and
// reports what the host saw: for the meter a plain summary of the measurement first, then
// latency, control values, the state chunk and the measurement history read from the state it
// saves; with --json as one JSON object. With --editor (or a script with editor lines) it opens
// the plug-in's editor in a window of the window-system stand-in, ticks it with the rendered
// audio and photographs it. The run itself is tools/host/HostRun.
#include <cstdio>
#include <string>

#include "tools/common/TemporaryFiles.h"
#include "tools/host/HostOptions.h"
#include "tools/host/HostRun.h"

#ifndef KVHOST_DEFAULT_MODULE
#define KVHOST_DEFAULT_MODULE ""
#endif

int main(int argc, char** argv) {
  // A signal that ends the run removes the files it was writing.
  kvtool::RemoveTemporariesOnSignals();
  kvhost::HostOptions o;
  o.module = KVHOST_DEFAULT_MODULE;
  std::string error;
  if (!kvhost::ParseHostOptions(argc, argv, &o, &error)) {
    std::fprintf(stderr, "kvhost: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (o.printInput) {
    if (!o.help && !o.listPresets && !o.listParams) std::printf("%s\n", o.input.c_str());
    return 0;
  }
  if (o.help) {
    std::fputs(kvhost::HostUsage().c_str(), stdout);
    return 0;
  }
  return kvhost::RunHost(o);
}
