// kvhost's command line: what to load, what to render, what to set and what to write. Every
// option is one row of one table (its name, its argument, its help text and what it sets),
// from which both the parser and --help are made.
#pragma once

#include <span>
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
  std::string signalOption;  // the last of --rate and --channels given ("" for neither)
  double seconds = 2.0;
  bool secondsGiven = false;  // --seconds with a file: only its first `seconds` run
  bool bypass = false;
  bool json = false;
  std::string jsonFile;
  std::string csvFile;  // --csv: the plug-in's CSV export at the end of the audio
  std::string logFile;  // --log: its log export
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

// One option of the command line.
struct HostOption {
  const char* name;      // "--out"
  const char* alias;     // another name of the same option ("-h"), or null
  const char* argument;  // what the value is called in --help ("FILE"), or null for a switch
  // The text --help gives it, its lines broken by "\n"; null for an option --help leaves out.
  const char* help;
  // What the option sets from its value (null for a switch); false with a one-line reason.
  bool (*set)(const char* value, HostOptions* options, std::string* error);
  // Whether it may be given more than once (each value taken, as --set's); an option of one
  // value given twice is refused.
  bool repeats = false;
};

// Every option, in the order --help lists them.
std::span<const HostOption> HostOptionTable();

// Parses the command line ("--" ends the options: every word after it is the input file).
// False with a one-line reason in *error.
bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);

// The --help text.
std::string HostUsage();

}  // namespace kvhost
