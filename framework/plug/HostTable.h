#pragma once
// Host identification: the fixed host table, its first-match rule and the texts.
#include <string>
#include <string_view>

namespace kvplug {

// Host ids of the table (those the plug-in tests by number).
enum EHost {
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostProTools = 2,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostSonar = 5,
  kHostVegas = 6,
  kHostFL = 7,
  kHostSamplitude = 8,
  kHostAbletonLive = 9,
  kHostMelodyne = 12,
  kHostVSTScanner = 13,
  kHostAULab = 14,
  kHostForte = 15,
  kHostChainer = 16,
  kHostAudition = 17,
  kHostOrion = 18,
  kHostSAWStudio = 20,
  kHostLogic = 21,
  kHostGarageBand = 22,
  kHostDigitalPerformer = 23,
  kHostStandalone = 24,
  kHostAudioMulch = 25,
  kHostStudioOne = 26,
  kHostVST3TestHost = 27,
  kHostArdour = 28,
  kHostWavelab = 29,
  kHostReason = 30,
  kHostGoldWave = 31,
  kHostWaveform = 32,
  kHostBitwig = 33,
  kHostAudacity = 34,
  kHostAcoustica = 35,
  kHostPluginDoctor = 36,
  kHostIZotopeRX = 37,
  kHostSAVIHost = 38,
  kHostBlueCat = 39,
  kHostSadie = 40,
  kHostSpectraLayers = 41,
  kHostVSTHost = 42,
  kHostVSTPluginAnalyser = 43,
  kHostWavosaur = 44,
  kHostLiveProfessor = 45,
};

// Plug-in API indices and their texts.
enum EAPI { kAPIVST2 = 0, kAPIVST3 = 1, kAPIAU = 2, kAPIRTAS = 3, kAPIAAX = 4, kAPIApp = 5 };

// Host names have at most this many characters; longer names are cut before matching.
constexpr std::size_t kMaxHostNameChars = 255;
// Room that GetHostNameById's caller provides (at least).
constexpr int kHostDisplayNameSize = 24;

// A copy of src with A to Z turned into a to z (every other byte unchanged).
std::string ToLowerCopy(std::string_view src);
// C-string form: copies into dst (room for strlen(src) + 1 bytes), returns strlen(src).
int ToLowerCopy(char* dst, const char* src);

// The host id of a host name: the first table row whose key occurs in the lower-cased name;
// 0 when none does.
int LookUpHost(const char* hostName);

// The display name of an id ("Unknown" for 0, 6, the unassigned ids and any other number).
const char* HostDisplayName(int id);
// Copies the display name into out (room for at least kHostDisplayNameSize bytes); returns out.
char* GetHostNameById(int id, char* out);

// "VST2", "VST3", "AU", "RTAS", "AAX", "App"; "" for any other index.
const char* ApiText(int api);

}  // namespace kvplug
