// kvhost's command line: what to load, what to render, what to set and what to write.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kvhost {

struct HostOptions {
  std::string module;
  std::string input;  // empty: the built-in test signal
  std::string output;
  std::string saveState;
  std::string loadState;
  std::string preset;        // --preset NAME|INDEX: applied after the state, before --set
  bool listPresets = false;  // --list-presets: print the presets, render nothing
  std::vector<std::pair<std::string, std::string>> sets;  // --set NAME=VALUE, in order
  int block = 512;
  double rate = 48000.0;
  int channels = 2;
  double seconds = 2.0;
  bool secondsGiven = false;  // --seconds with a file: only its first `seconds` run
  bool bypass = false;
  bool json = false;
  std::string jsonFile;
  bool listControls = false;
  bool editor = false;
  std::string editorPng;
  std::string script;
  bool listParams = false;
  bool fitChannels = false;
  bool memory = false;  // --memory: resident memory at the restore, after the audio, at the save
  bool printInput = false;  // --print-input: print the input the options leave, render nothing
  bool help = false;
};

// Parses the command line. False with a one-line reason in *error.
bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);

// The --help text.
const char* HostUsage();

}  // namespace kvhost
