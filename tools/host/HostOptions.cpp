/*
 * Reads the command line in one pass from left to right and lays out the help text from the same
 * constant table. ParseHostOptions looks each word up with FindOption, takes the next word as its
 * value when the row has an argument, and hands it to the row's set function, which converts and
 * stores it or writes the reason for refusing it. A word that is no option becomes the input file.
 * Checks that involve several options wait until the whole line is read, because options and file
 * may come in either order. Nothing is kept between calls: results go into the caller's
 * HostOptions.
 */
#include "tools/host/HostOptions.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "framework/plug/PlugText.h"

#include "tools/host/DecimalNumbers.h"

namespace kvhost {

namespace {

// The refusal in SetChannels and the help text of --channels spell this 8 out, so a new limit has
// to be written there too.
constexpr int kMaxChannels = 8;
// 1048576 frames; the refusal in SetBlock takes its number from here.
constexpr int kMaxBlock = 1 << 20;
// The column at which --help starts an option's text.
constexpr std::size_t kHelpColumn = 22;

// HostUsage puts this before the option rows and kUsageTail after them, both exactly as written:
// the line breaks are made by hand and nothing wraps them.
const char* const kUsageHead =
    "usage: kvhost [options] [--] [FILE]\n"
    "Loads a plug-in module (the meter by default), renders FILE or a built-in 1 kHz sine at\n"
    "-23 dBFS through it in host blocks, and reports what the host saw. An option that takes\n"
    "one value is given once; \"--\" ends the options (\"-- -take.wav\").\n";

// Starts straight after the last option's line, and ends with a newline so that the help text
// closes its own last line.
const char* const kUsageTail =
    "Audio is streamed in blocks; on a terminal a progress line shows on stderr. Files are\n"
    "written whole or not at all: each is written without a name and named once the whole run\n"
    "has worked, so a failed write leaves the file that was there before, and no signal, kill -9\n"
    "included, leaves a part of it (a file system without unnamed files takes a hidden\n"
    ".NAME.<hex> file, which Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1 and the like\n"
    "remove). Every output is checked before the audio: one that cannot be made, or that is a\n"
    "file the run reads or another output's file, is refused. A script's panel answers are\n"
    "outputs too (several may name one file: a scheme saved and loaded back), and a save\n"
    "panel's answer is checked again when the panel takes it: refused, the panel is cancelled\n"
    "and the run exits 1. When the meter's automatic export may run (AutoExportLogCSV and Sync\n"
    "on), its settings folder is checked before the audio too.\n"
    "\n"
    "Script lines (one per line; blank lines and lines starting with # are skipped):\n"
    "  at TIME            the lines below wait until TIME of audio has been rendered; lines\n"
    "                     before the first 'at' run before the audio (TIME: seconds, or M:SS or\n"
    "                     H:MM:SS, with decimals; times never go back)\n"
    "  play, stop         start or stop the host transport the plug-in follows (it plays from\n"
    "                     the start unless the script stops it)\n"
    "  locate TIME        move the transport to TIME on the timeline\n"
    "  set NAME=VALUE     change a host control, as --set does\n"
    "  save-state FILE    the host saves the running instance's state chunk into FILE\n"
    "  load-state FILE    the host restores the state chunk in FILE into the running\n"
    "                     instance; one the plug-in refuses ends the run (exit 1)\n"
    "  editor lines       act in the open editor at its points (modifiers after the numbers:\n"
    "                     shift control option command right):\n"
    "                     click X Y, dblclick X Y, down X Y, up X Y, drag X Y, move X Y, leave,\n"
    "                     wheel X Y DELTA [h], key CODE [CHAR], text WORDS, deactivate,\n"
    "                     tick N (timer ticks without audio); answers to the next dialog:\n"
    "                     menu I/J/..|dismiss, panel PATH|cancel, color R G B|cancel,\n"
    "                     alert default|alternate|other|none\n"
    "A line due at a time runs after exactly that much audio (the host block is cut there).\n"
    "A bad line is refused with its number before anything runs. Example:\n"
    "  set Sync=1\n"
    "  stop\n"
    "  at 5\n"
    "  play\n"
    "  at 1:30\n"
    "  set Gating mode=G10\n";

// Writes *out only on success, so a setter can pass an option's field directly and a refused value
// leaves its default standing. The number is read as a long long first and narrowed once it has
// been accepted within lo and hi, which are ints themselves.
bool ParseInt(const char* s, int lo, int hi, int* out) {
  long long v = 0;
  if (!ParseWholeNumber(s, lo, hi, &v)) return false;
  *out = static_cast<int>(v);
  return true;
}

// Both bounds are allowed values: for --seconds, 0.001 and 86400 pass. As in ParseInt, *out stays
// as it was when the text is refused.
bool ParseDouble(const char* s, double lo, double hi, double* out) {
  double v = 0.0;
  if (!ParseDecimal(s, false, &v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A switch: the member is set.
template <bool HostOptions::*kMember>
bool Switch(const char*, HostOptions* o, std::string*) {
  // The member is a template argument, so each switch gets a plain function of its own whose
  // address fits HostOption::set. The value is left unnamed because it is null for a switch.
  o->*kMember = true;
  return true;
}

// A file or a name: the member takes the value as given.
template <std::string HostOptions::*kMember>
bool Text(const char* v, HostOptions* o, std::string*) {
  // The value is never null here: rows that use Text name an argument, and the parser refuses such
  // an option when no word follows. An empty value is stored too and leaves the field as if the
  // option had not been given.
  o->*kMember = v;
  return true;
}

// An empty preset field means that no preset was asked for, so an empty value is refused here
// instead of passing silently as no option at all.
bool SetPreset(const char* v, HostOptions* o, std::string* error) {
  o->preset = v;
  if (!o->preset.empty()) return true;
  *error = "--preset needs a preset name or index (--list-presets lists them)";
  return false;
}

bool AddSetting(const char* v, HostOptions* o, std::string* error) {
  const std::string s = v;
  // The first '=' divides name from value, so a value may hold more of them: "A=b=c" gives "A" and
  // "b=c". "A=" is accepted with an empty value, while "=b" and a word without '=' are refused.
  const std::size_t eq = s.find('=');
  if (eq == std::string::npos || eq == 0) {
    *error = "--set needs NAME=VALUE, got '" + s + "'";
    return false;
  }
  // Appended, not merged: a name given twice keeps both entries in the order of the command line.
  // Whether the plug-in has such a parameter is not checked here.
  o->sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
  return true;
}

bool SetBlock(const char* v, HostOptions* o, std::string* error) {
  if (ParseInt(v, 1, kMaxBlock, &o->block)) return true;
  *error = "--block needs a whole number from 1 to " + std::to_string(kMaxBlock);
  return false;
}

bool SetRate(const char* v, HostOptions* o, std::string* error) {
  // HostOptions::rate is a double, so the whole number goes through an int first.
  int rate = 0;
  if (!ParseInt(v, 8000, 384000, &rate)) {
    *error = "--rate needs a whole number of Hz from 8000 to 384000";
    return false;
  }
  o->rate = rate;
  // Only noted here, since the input file may still follow on the line; ParseHostOptions refuses
  // the pair at the end. Comparing the rate with its default would not do, because "--rate 48000"
  // with a file has to be refused as well. When --rate and --channels are both given, the later
  // one is named in the message.
  o->signalOption = "--rate";
  return true;
}

bool SetChannels(const char* v, HostOptions* o, std::string* error) {
  if (!ParseInt(v, 1, kMaxChannels, &o->channels)) {
    *error = "--channels needs a whole number from 1 to 8";
    return false;
  }
  o->signalOption = "--channels";
  return true;
}

bool SetSeconds(const char* v, HostOptions* o, std::string* error) {
  if (!ParseDouble(v, 0.001, 86400.0, &o->seconds)) {
    *error = "--seconds needs a length from 0.001 to 86400";
    return false;
  }
  // Tells a given length from the default of 2 seconds, which would otherwise be taken as a limit
  // on a file. Unlike --rate and --channels, this option leaves signalOption alone because it also
  // applies to a file.
  o->secondsGiven = true;
  return true;
}

using O = HostOptions;

// One row per option, in the order --help lists them.
const HostOption kOptions[] = {
    {"--module", nullptr, "PATH",
     "plug-in module to load (default: the meter, Korvanelle.so)", Text<&O::module>},
    {"--out", nullptr, "FILE",
     "write the rendered audio in the format FILE's extension names: .wav,\n"
     ".flac, .aiff or .aif, .caf, .w64, .rf64, .au, .ogg (Vorbis), .opus,\n"
     ".mp3 and the other extensions libsndfile knows; the input's encoding\n"
     "where the format takes it, else 24-bit PCM (or the format's codec);\n"
     "an integer encoding clips samples past full scale (one warning line\n"
     "says how many), a float one keeps them; another name is refused\n"
     "before the audio. Aligned with the input and as long, as a host's\n"
     "bounce: the plug-in's latency at the start is compensated. A WAV\n"
     "keeps the input's kind (plain or extensible; from another format\n"
     "extensible past two channels or 16 bits), RF64 only past 4 GiB;\n"
     "the broadcast extension (bext), the text tags (LIST/INFO, comments)\n"
     "and the speaker layout go along where the format takes them; iXML,\n"
     "axml, cue points and other chunks do not",
     Text<&O::output>},
    {"--set", nullptr, "NAME=VALUE",
     "set a parameter before the audio: a list parameter takes one of its\n"
     "texts (\"Gating mode=G10\"), or a bare number only as an item number in\n"
     "its range (\"Gating mode=2\"); a number parameter takes a decimal number\n"
     "(no exponent, no hexadecimal), and one beyond its range is limited\n"
     "to it with a warning; names and texts\n"
     "also match in other case; \"OUT:\" outputs cannot be set; may be given\n"
     "for several parameters",
     AddSetting, true},
    {"--list-params", nullptr, nullptr,
     "list every parameter with its texts or range and its default", Switch<&O::listParams>},
    {"--fit-channels", nullptr, nullptr,
     "set \"Channel Config\" to the file's channel count and \"Channel\n"
     "Routing\" to its speaker layout (its channel map, or for 6 channels\n"
     "L R C LFE Ls Rs) before the --set values",
     Switch<&O::fitChannels>},
    {"--block", nullptr, "N", "host block size in frames (default 512)", SetBlock},
    {"--rate", nullptr, "HZ",
     "sample rate of the built-in signal in whole Hz (default 48000;\n"
     "refused with a file, which plays at its own rate)",
     SetRate},
    {"--channels", nullptr, "N",
     "channels of the built-in signal, 1 to 8 (default 2; refused with a\n"
     "file)",
     SetChannels},
    {"--seconds", nullptr, "S",
     "length of the built-in signal, up to 86400 (default 2); with FILE\n"
     "only its first S seconds are rendered, measured and written",
     SetSeconds},
    {"--bypass", nullptr, nullptr, "render with the master bypass on", Switch<&O::bypass>},
    {"--save-state", nullptr, "FILE", "store the state chunk after rendering",
     Text<&O::saveState>},
    {"--load-state", nullptr, "FILE",
     "restore a state chunk before rendering; when it restores the\n"
     "settings but not the measurement history, one line says why",
     Text<&O::loadState>},
    {"--preset", nullptr, "NAME|INDEX",
     "apply one of the plug-in's presets before rendering, as its\n"
     "preset menu does (after --load-state, before --set); the name\n"
     "exact, else case-blind when that names one preset; a factory\n"
     "preset's name names it, also when a restored state gave its\n"
     "name to the working preset 0",
     SetPreset},
    {"--list-presets", nullptr, nullptr,
     "print the plug-in's presets (index and name), after --load-state\n"
     "as the state left them, and render nothing",
     Switch<&O::listPresets>},
    {"--json", nullptr, nullptr, "print one JSON object", Switch<&O::json>},
    {"--json-file", nullptr, "FILE", "also write that JSON object to FILE", Text<&O::jsonFile>},
    {"--csv", nullptr, "FILE",
     "at the end of the audio, export the plug-in's CSV table into FILE\n"
     "through the tool bar's CSV button and its save dialog, as a click\n"
     "on it does (the editor is opened for it when it is not open)",
     Text<&O::csvFile>},
    {"--log", nullptr, "FILE",
     "the same with the log summary and the tool bar's log button",
     Text<&O::logFile>},
    {"--controls", nullptr, nullptr, "list every host control and its value (text output)",
     Switch<&O::listControls>},
    {"--memory", nullptr, nullptr,
     "print the tool's resident memory on stderr: before, during and\n"
     "after --load-state, after the audio, and at most while the\n"
     "module writes its state (Linux)",
     Switch<&O::memory>},
    {"--editor", nullptr, nullptr,
     "open the plug-in's editor, ticked with the rendered audio and\n"
     "once after it",
     Switch<&O::editor>},
    {"--editor-png", nullptr, "FILE",
     "write a snapshot of the editor's window after the run (without\n"
     "--editor the editor is opened then, for one timer tick)",
     Text<&O::editorPng>},
    {"--script", "--editor-script", "FILE",
     "run a timed script while the audio renders (below); a script\n"
     "with editor lines opens the editor (--editor-script FILE: the same)",
     Text<&O::script>},
    {"--print-input", nullptr, nullptr,
     "check the other options as a run does, print the FILE they leave as\n"
     "the input on one line (an empty line for the built-in signal;\n"
     "nothing when they ask for no audio: --help, --list-presets,\n"
     "--list-params) and render nothing",
     Switch<&O::printInput>},
    {"--help", "-h", nullptr, nullptr, Switch<&O::help>},
};

// Compares whole words only: no shortened names, and "--out=FILE" is not found. A name and its
// alias give the same row, and the pointer into the constant table stays valid, so
// ParseHostOptions can use it as the option's identity.
const HostOption* FindOption(const char* word) {
  for (const HostOption& o : kOptions) {
    if (std::strcmp(word, o.name) == 0 || (o.alias && std::strcmp(word, o.alias) == 0)) return &o;
  }
  return nullptr;
}

}  // namespace

std::span<const HostOption> HostOptionTable() { return kOptions; }

std::string HostUsage() {
  std::string t = kUsageHead;
  for (const HostOption& o : kOptions) {
    // The row of --help itself has no text and is skipped.
    if (!o.help) continue;
    std::string label = "  " + std::string(o.name) + (o.argument ? std::string(" ") + o.argument : "");
    // Pads the label to the text column but keeps at least one space after it. "  --preset
    // NAME|INDEX" is 21 characters long, so it gets exactly one space and still meets column 22; a
    // longer label would push its first line to the right.
    label.resize(std::max(label.size() + 1, kHelpColumn), ' ');
    t += label;
    // Copies the help text line by line. A line's end is written before looking for another, and
    // the indent follows only when a newline was found in the text. A row's text therefore must
    // not end in a newline, or the next label would start after 22 stray spaces.
    for (const char* line = o.help; *line;) {
      const char* end = std::strchr(line, '\n');
      const std::size_t n = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
      t.append(line, n).push_back('\n');
      line += n;
      if (*line == '\n') {
        ++line;
        t.append(kHelpColumn, ' ');
      }
    }
  }
  return t + kUsageTail;
}

// Fields set before a failure keep their new values, so *o is of use only after true. A true
// result with o->help set comes before the checks at the end, which lets --help work without a
// module.
bool ParseHostOptions(int argc, char** argv, HostOptions* o, std::string* error) {
  // Each option of one value as it was given first: the word and its value.
  std::map<const HostOption*, std::pair<const char*, const char*>> given;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    // Only the first "--" is the mark; a second one is taken as the file's name.
    if (!optionsEnded && std::strcmp(word, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    const HostOption* option = optionsEnded ? nullptr : FindOption(word);
    if (!option) {
      // A lone "-" counts as an unknown option too. After "--" a leading dash is part of the
      // file's name.
      if (!optionsEnded && word[0] == '-') {
        *error = std::string("unknown option ") + word;
        return false;
      }
      if (!o->input.empty()) {
        *error = "only one input file may be given";
        return false;
      }
      o->input = word;
      continue;
    }
    const char* value = nullptr;
    if (option->argument) {
      if (i + 1 >= argc) {
        *error = std::string("option ") + word + " needs a value";
        return false;
      }
      // The next word is the value whatever it looks like: "--out --json" writes to a file named
      // "--json". The increment keeps the loop from reading it again as an option.
      value = argv[++i];
      // The map is keyed by the table row, so an alias counts as the same option. emplace leaves
      // an existing entry alone, which keeps the first word and value for the message; the stored
      // pointers refer to argv and need no copies.
      const auto [first, isNew] = given.emplace(option, std::make_pair(word, value));
      if (!isNew && !option->repeats) {
        // For "--script a --editor-script b" the message names both spellings, --script with a and
        // then --editor-script with b.
        const auto& [firstWord, firstValue] = first->second;
        *error = std::string(word) + " is given twice (" + firstWord + " " +
                 kvplug::ShownText(firstValue, std::strlen(firstValue)) + ", then " + word + " " +
                 kvplug::ShownText(value, std::strlen(value)) + "): it takes one value";
        return false;
      }
    }
    // Runs after the check for repeats, so a refused second value never overwrites the first. The
    // value is still null for a switch, and a setter that returns false has already filled *error.
    if (!option->set(value, o, error)) return false;
    // --help answers whatever else the line holds.
    if (o->help) return true;
  }
  // HostOptions starts with an empty module, so a default module has to be in *o before the call.
  // An empty --module value ends here as well.
  if (o->module.empty()) {
    *error = "no module given (--module PATH)";
    return false;
  }
  // A file brings its own rate and channels.
  if (!o->signalOption.empty() && !o->input.empty()) {
    *error = o->signalOption + " describes the built-in signal; " +
             kvplug::ShownText(o->input, o->input.size()) +
             " is played at its own rate and channel count";
    return false;
  }
  return true;
}

}  // namespace kvhost
