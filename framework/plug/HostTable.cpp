/*
 * Turns a host's free-form name into a numeric id, and an id into a display name. LookUpHost cuts
 * and lower-cases the name, then looks for the keys of kHostRows inside it; HostDisplayName
 * searches kHostNames by id. The tables are independent, so a new host needs a row in each, or its
 * id shows as "Unknown". Nothing here keeps mutable state.
 */
#include "framework/plug/HostTable.h"

#include <cstring>

#include "framework/plug/PlugText.h"

namespace kvplug {
namespace {

// Keys must be lower case, because they are searched for in a lower-cased name. A key that
// contains another must come first: with "live" above "liveprofessor", LiveProfessor would get 9
// instead of 45.
struct HostRow {
  const char* key;
  int id;
};

// Matching order: the first row whose key occurs in the name wins.
constexpr HostRow kHostRows[] = {
    {"cubase", 3},
    {"reaper", 1},
    {"nuendo", 4},
    {"cakewalk", 5},
    {"samplitude", 8},
    {"fruity", 7},
    {"liveprofessor", 45},
    {"live", 9},
    {"melodyne", 12},
    {"vstmanlib", 13},
    {"aulab", 14},
    {"garageband", 22},
    {"forte", 15},
    {"chainer", 16},
    {"audition", 17},
    {"gold", 17},
    {"orion", 18},
    {"sawstudio", 20},
    {"logic", 21},
    {"digital", 23},
    {"audiomulch", 25},
    {"presonus", 26},
    {"vst3plugintesthost", 27},
    {"protools", 2},
    {"ardour", 28},
    {"standalone", 24},
    {"wavelab", 29},
    {"reason", 30},
    {"gwvst", 31},
    {"waveform", 32},
    {"bitwig studio", 33},
    {"vegas", 6},
    {"audacity", 34},
    {"acoustica", 35},
    {"plugindoctor", 36},
    {"izotope rx", 37},
    {"savihost", 38},
    {"blue cat's vst host", 39},
    {"sadie", 40},
    {"spectralayers", 41},
    {"vsthost", 42},
    {"vst plugin analyser", 43},
    {"wavosaur", 44},
};

struct HostName {
  int id;
  const char* name;
};

// The longest name, "iZotope RX Audio Editor", has 23 characters and with its terminator fills
// kHostDisplayNameSize exactly; a longer one needs that constant raised.
constexpr HostName kHostNames[] = {
    {1, "Reaper"},
    {2, "ProTools"},
    {3, "Cubase"},
    {4, "Nuendo"},
    {5, "Sonar"},
    {7, "FLStudio"},
    {8, "Samplitude"},
    {9, "Live"},
    {12, "Melodyne"},
    {13, "VSTScanner"},
    {14, "AULab"},
    {15, "Forte"},
    {16, "Chainer"},
    {17, "Audition"},
    {18, "Orion"},
    {20, "SAWStudio"},
    {21, "Logic"},
    {22, "GarageBand"},
    {23, "DigitalPerformer"},
    {24, "Standalone"},
    {25, "AudioMulch"},
    {26, "StudioOne"},
    {27, "VST3PluginTestHost"},
    {28, "Ardour"},
    {29, "WaveLab"},
    {30, "Reason"},
    {31, "GoldWave"},
    {32, "Waveform"},
    {33, "Bitwig"},
    {34, "Audacity"},
    {35, "Acoustica"},
    {36, "PluginDoctor"},
    {37, "iZotope RX Audio Editor"},
    {38, "SAVIHost"},
    {39, "Blue Cat's VST Host"},
    {40, "Sadie"},
    {41, "SpectraLayers"},
    {42, "VSTHost"},
    {43, "VST Plugin Analyser"},
    {44, "Wavosaur"},
    {45, "LiveProfessor"},
};

// Indexed by EAPI, so the order must follow that enum.
constexpr const char* kApiTexts[] = {"VST2", "VST3", "AU", "RTAS", "AAX", "App"};

}  // namespace

std::string ToLowerCopy(std::string_view src) {
  std::string out(src);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int ToLowerCopy(char* dst, const char* src) {
  if (!dst) return 0;
  if (!src) {
    *dst = '\0';
    return 0;
  }
  const std::size_t n = std::strlen(src);
  // The lower-cased copy is complete before dst is written, so dst may be src itself.
  const std::string low = ToLowerCopy(std::string_view(src, n));
  std::memcpy(dst, low.c_str(), n + 1);
  return static_cast<int>(n);
}

int LookUpHost(const char* hostName) {
  if (!hostName) return kHostUnknown;
  std::string_view name(hostName);
  if (name.size() > kMaxHostNameChars) name = name.substr(0, kMaxHostNameChars);
  const std::string low = ToLowerCopy(name);
  // "Ableton Live 11" becomes "ableton live 11", passes the rows above "live" without a match and
  // returns 9.
  for (const HostRow& row : kHostRows)
    if (low.find(row.key) != std::string::npos) return row.id;
  return kHostUnknown;
}

const char* HostDisplayName(int id) {
  for (const HostName& h : kHostNames)
    if (h.id == id) return h.name;
  return "Unknown";
}

char* GetHostNameById(int id, char* out) {
  return CopyBounded(out, kHostDisplayNameSize, HostDisplayName(id));
}

const char* ApiText(int api) {
  if (api < 0 || api >= static_cast<int>(sizeof(kApiTexts) / sizeof(kApiTexts[0]))) return "";
  return kApiTexts[api];
}

}  // namespace kvplug
