#include "tools/host/HostOptions.h"

#include "framework/plug/PlugText.h"

#include "tools/host/DecimalNumbers.h"

namespace kvhost {

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxBlock = 1 << 20;

const char* const kUsage =
    "usage: kvhost [options] [FILE]\n"
    "Loads a plug-in module (the meter by default), renders FILE or a built-in 1 kHz sine at\n"
    "-23 dBFS through it in host blocks, and reports what the host saw.\n"
    "  --module PATH       plug-in module to load (default: the meter, Korvanelle.so)\n"
    "  --out FILE          write the rendered audio in the format FILE's extension names: .wav,\n"
    "                      .flac, .aiff or .aif, .caf, .w64, .rf64, .au, .ogg (Vorbis), .opus,\n"
    "                      .mp3 and the other extensions libsndfile knows; the input's encoding\n"
    "                      where the format takes it, else 24-bit PCM (or the format's codec);\n"
    "                      an integer encoding clips samples past full scale (one warning line\n"
    "                      says how many), a float one keeps them; another name is refused\n"
    "                      before the audio. Aligned with the input and as long, as a host's\n"
    "                      bounce: the plug-in's latency at the start is compensated. A WAV\n"
    "                      keeps the input's kind (plain or extensible; from another format\n"
    "                      extensible past two channels or 16 bits), RF64 only past 4 GiB;\n"
    "                      the broadcast extension (bext), the text tags (LIST/INFO, comments)\n"
    "                      and the speaker layout go along where the format takes them; iXML,\n"
    "                      axml, cue points and other chunks do not\n"
    "  --set NAME=VALUE    set a parameter before the audio: a list parameter takes one of its\n"
    "                      texts (\"Gating mode=G10\"), or a bare number only as an item number in\n"
    "                      its range (\"Gating mode=2\"); a number parameter takes a decimal number\n"
    "                      (no exponent, no hexadecimal), and one beyond its range is limited\n"
    "                      to it with a warning; names and texts\n"
    "                      also match in other case; \"OUT:\" outputs cannot be set\n"
    "  --list-params       list every parameter with its texts or range and its default\n"
    "  --fit-channels      set \"Channel Config\" to the file's channel count and \"Channel\n"
    "                      Routing\" to its speaker layout (its channel map, or for 6 channels\n"
    "                      L R C LFE Ls Rs) before the --set values\n"
    "  --block N           host block size in frames (default 512)\n"
    "  --rate HZ           sample rate of the built-in signal in whole Hz (default 48000;\n"
    "                      refused with a file, which plays at its own rate)\n"
    "  --channels N        channels of the built-in signal, 1 to 8 (default 2; refused with a\n"
    "                      file)\n"
    "  --seconds S         length of the built-in signal, up to 86400 (default 2); with FILE\n"
    "                      only its first S seconds are rendered, measured and written\n"
    "  --bypass            render with the master bypass on\n"
    "  --save-state FILE   store the state chunk after rendering\n"
    "  --load-state FILE   restore a state chunk before rendering; when it restores the\n"
    "                      settings but not the measurement history, one line says why\n"
    "  --preset NAME|INDEX apply one of the plug-in's presets before rendering, as its\n"
    "                      preset menu does (after --load-state, before --set); the name\n"
    "                      exact, else case-blind when that names one preset; a factory\n"
    "                      preset's name names it, also when a restored state gave its\n"
    "                      name to the working preset 0\n"
    "  --list-presets      print the plug-in's presets (index and name), after --load-state\n"
    "                      as the state left them, and render nothing\n"
    "  --json              print one JSON object\n"
    "  --json-file FILE    also write that JSON object to FILE\n"

    "  --controls          list every host control and its value (text output)\n"
    "  --memory            print the tool's resident memory on stderr: before, during and\n"
    "                      after --load-state, after the audio, and at most while the\n"
    "                      module writes its state (Linux)\n"
    "  --editor            open the plug-in's editor, ticked with the rendered audio and\n"
    "                      once after it\n"
    "  --editor-png FILE   write a snapshot of the editor's window after the run (without\n"
    "                      --editor the editor is opened then, for one timer tick)\n"
    "  --script FILE       run a timed script while the audio renders (below); a script\n"
    "                      with editor lines opens the editor (--editor-script FILE: the same)\n"
    "  --print-input       check the other options as a run does, print the FILE they leave as\n"
    "                      the input on one line (an empty line for the built-in signal;\n"
    "                      nothing when they ask for no audio: --help, --list-presets,\n"
    "                      --list-params) and render nothing\n"
    "Audio is streamed in blocks; on a terminal a progress line shows on stderr. Files are\n"
    "written whole or not at all: each is written without a name and named once the whole run\n"
    "has worked, so a failed write leaves the file that was there before, and no signal, kill -9\n"
    "included, leaves a part of it (a file system without unnamed files takes a hidden\n"
    ".NAME.<hex> file, which Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1 and the like\n"
    "remove). Every output is checked before the audio: one that cannot be made, or that is a\n"
    "file the run reads or another output's file, is refused.\n"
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

bool ParseInt(const char* s, int lo, int hi, int* out) {
  long long v = 0;
  if (!ParseWholeNumber(s, lo, hi, &v)) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseDouble(const char* s, double lo, double hi, double* out) {
  double v = 0.0;
  if (!ParseDecimal(s, false, &v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

const char* HostUsage() { return kUsage; }

bool ParseHostOptions(int argc, char** argv, HostOptions* o, std::string* error) {
  const char* signalOption = nullptr;  // the last option of the built-in signal given
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char** v) {
      if (i + 1 >= argc) {
        *error = "option " + a + " needs a value";
        return false;
      }
      *v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      o->help = true;
      return true;
    } else if (a == "--json") {
      o->json = true;
    } else if (a == "--json-file") {
      if (!value(&v)) return false;
      o->jsonFile = v;
    } else if (a == "--list-params") {
      o->listParams = true;
    } else if (a == "--fit-channels") {
      o->fitChannels = true;
    } else if (a == "--controls") {
      o->listControls = true;
    } else if (a == "--memory") {
      o->memory = true;
    } else if (a == "--print-input") {
      o->printInput = true;
    } else if (a == "--bypass") {
      o->bypass = true;
    } else if (a == "--editor") {
      o->editor = true;
    } else if (a == "--editor-png") {
      if (!value(&v)) return false;
      o->editorPng = v;
    } else if (a == "--script" || a == "--editor-script") {
      if (!value(&v)) return false;
      o->script = v;
    } else if (a == "--module") {
      if (!value(&v)) return false;
      o->module = v;
    } else if (a == "--out") {
      if (!value(&v)) return false;
      o->output = v;
    } else if (a == "--save-state") {
      if (!value(&v)) return false;
      o->saveState = v;
    } else if (a == "--load-state") {
      if (!value(&v)) return false;
      o->loadState = v;
    } else if (a == "--preset") {
      if (!value(&v)) return false;
      o->preset = v;
      if (o->preset.empty()) {
        *error = "--preset needs a preset name or index (--list-presets lists them)";
        return false;
      }
    } else if (a == "--list-presets") {
      o->listPresets = true;
    } else if (a == "--set") {
      if (!value(&v)) return false;
      const std::string s = v;
      const std::size_t eq = s.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = "--set needs NAME=VALUE, got '" + s + "'";
        return false;
      }
      o->sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    } else if (a == "--block") {
      if (!value(&v)) return false;
      if (!ParseInt(v, 1, kMaxBlock, &o->block)) {
        *error = "--block needs a whole number from 1 to " + std::to_string(kMaxBlock);
        return false;
      }
    } else if (a == "--rate") {
      if (!value(&v)) return false;
      int rate = 0;
      if (!ParseInt(v, 8000, 384000, &rate)) {
        *error = "--rate needs a whole number of Hz from 8000 to 384000";
        return false;
      }
      o->rate = rate;
      signalOption = "--rate";
    } else if (a == "--channels") {
      if (!value(&v)) return false;
      if (!ParseInt(v, 1, kMaxChannels, &o->channels)) {
        *error = "--channels needs a whole number from 1 to 8";
        return false;
      }
      signalOption = "--channels";
    } else if (a == "--seconds") {
      if (!value(&v)) return false;
      if (!ParseDouble(v, 0.001, 86400.0, &o->seconds)) {
        *error = "--seconds needs a length from 0.001 to 86400";
        return false;
      }
      o->secondsGiven = true;
    } else if (!a.empty() && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else if (o->input.empty()) {
      o->input = a;
    } else {
      *error = "only one input file may be given";
      return false;
    }
  }
  if (o->module.empty()) {
    *error = "no module given (--module PATH)";
    return false;
  }
  // A file brings its own rate and channels.
  if (signalOption && !o->input.empty()) {
    *error = std::string(signalOption) + " describes the built-in signal; " +
             kvplug::ShownText(o->input, o->input.size()) +
             " is played at its own rate and channel count";
    return false;
  }
  return true;
}

}  // namespace kvhost
