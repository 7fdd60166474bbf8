#include "tools/host/OutputFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "tools/common/AudioInput.h"

namespace kvhost {

namespace {

// Names in common use that libsndfile's own list of extensions lacks. A subformat of 0: the
// encoding is chosen as for the container.
struct ExtraName {
  const char* extension;
  int container;
  int subformat;
};
const ExtraName kExtraNames[] = {
    {"aif", SF_FORMAT_AIFF, 0},
    {"ogg", SF_FORMAT_OGG, 0},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

// The codec of a container that takes no PCM.
struct ContainerCodec {
  int container;
  int subformat;
};
const ContainerCodec kContainerCodecs[] = {
    {SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

// The lossy encodings, which take floating-point samples as they are.
const int kLossyEncodings[] = {SF_FORMAT_VORBIS, SF_FORMAT_OPUS, SF_FORMAT_MPEG_LAYER_I,
                               SF_FORMAT_MPEG_LAYER_II, SF_FORMAT_MPEG_LAYER_III};

bool IsLossy(int encoding) {
  return std::find(std::begin(kLossyEncodings), std::end(kLossyEncodings), encoding) !=
         std::end(kLossyEncodings);
}

// Whether libsndfile clips samples past full scale in the encoding: integer samples do, a
// float or a lossy encoding keeps them.
bool Clips(int encoding) {
  return encoding != SF_FORMAT_FLOAT && encoding != SF_FORMAT_DOUBLE && !IsLossy(encoding);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct KnownName {
  std::string extension;
  int container = 0;
  int subformat = 0;
};

// libsndfile's containers by extension (the first of two with one extension), then the
// extra names.
std::vector<KnownName> KnownNames() {
  std::vector<KnownName> names;
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO info{};
    info.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || !info.extension)
      continue;
    const std::string ext = Lower(info.extension);
    const bool seen = std::any_of(names.begin(), names.end(),
                                  [&](const KnownName& n) { return n.extension == ext; });
    if (!seen) names.push_back({ext, info.format & SF_FORMAT_TYPEMASK, 0});
  }
  for (const ExtraName& e : kExtraNames) names.push_back({e.extension, e.container, e.subformat});
  return names;
}

std::string FormatName(int format, int command) {
  SF_FORMAT_INFO info{};
  info.format = format;
  if (sf_command(nullptr, command, &info, sizeof info) != 0 || !info.name) return "";
  return info.name;
}

bool Writable(int format, int channels, int rate) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = rate;
  return sf_format_check(&info) == SF_TRUE;
}

// The kind of WAV written: a WAV input's own (a plain one stays plain, an extensible one
// extensible); for another input the usual one, extensible for more than two channels or
// more than 16 bits a sample.
int WavKind(int inputFormat, int encoding, int channels) {
  const int input = inputFormat & SF_FORMAT_TYPEMASK;
  if (input == SF_FORMAT_WAV || input == SF_FORMAT_WAVEX) return input;
  return channels > 2 || kvtool::BytesPerSample(SF_FORMAT_WAV | encoding) > 2 ? SF_FORMAT_WAVEX
                                                                              : SF_FORMAT_WAV;
}

// A WAV's size words hold 32 bits: the whole file stays below 4 GiB. The room kept for the
// chunks besides the audio (the format, a broadcast extension, text tags, a peak chunk).
constexpr long long kWavFileBytesMax = 0xFFFFFFFFLL;
constexpr long long kWavHeaderRoom = 1LL << 20;

bool IsWav(int format) {
  const int container = format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
}

}  // namespace

std::string KnownOutputExtensions() {
  std::vector<std::string> extensions;
  for (const KnownName& n : KnownNames()) extensions.push_back(n.extension);
  std::sort(extensions.begin(), extensions.end());
  std::string text;
  for (const std::string& e : extensions) text += (text.empty() ? "" : ", ") + e;
  return text;
}

bool ChooseOutputFormat(const std::string& path, int inputFormat, int channels, double rate,
                        OutputFormat* out, std::string* error) {
  const std::size_t slash = path.rfind('/');
  const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = base.rfind('.');
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : Lower(base.substr(dot + 1));
  const std::vector<KnownName> names = KnownNames();
  const auto known = std::find_if(names.begin(), names.end(),
                                  [&](const KnownName& n) { return !ext.empty() && n.extension == ext; });
  if (known == names.end()) {
    *error = "--out " + path + ": " +
             (ext.empty() ? std::string("the name has no extension to take the audio format from")
                          : "no audio format has the extension ." + ext) +
             " (known: " + KnownOutputExtensions() + ")";
    return false;
  }
  std::vector<int> encodings;
  if (known->subformat) {
    encodings.push_back(known->subformat);
  } else {
    // A lossy encoding only into the input's own container: an MP3 stream is no WAV's audio.
    const int inputEncoding = inputFormat & SF_FORMAT_SUBMASK;
    if (!IsLossy(inputEncoding) || (inputFormat & SF_FORMAT_TYPEMASK) == known->container)
      encodings.push_back(inputEncoding);
    encodings.push_back(SF_FORMAT_PCM_24);
    for (const ContainerCodec& c : kContainerCodecs)
      if (c.container == known->container) encodings.push_back(c.subformat);
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
      SF_FORMAT_INFO info{};
      info.format = i;
      if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &info, sizeof info) == 0)
        encodings.push_back(info.format & SF_FORMAT_SUBMASK);
    }
  }
  const int wholeRate = static_cast<int>(std::lround(rate));
  for (const int encoding : encodings) {
    int container = known->container;
    // An extensible WAV takes fewer encodings than a plain one.
    if (container == SF_FORMAT_WAV) container = WavKind(inputFormat, encoding, channels);
    if (container == SF_FORMAT_WAVEX && !Writable(container | encoding, channels, wholeRate))
      container = SF_FORMAT_WAV;
    if (!Writable(container | encoding, channels, wholeRate)) continue;
    out->format = container | encoding;
    out->container = FormatName(container, SFC_GET_FORMAT_INFO);
    out->encoding = FormatName(encoding, SFC_GET_FORMAT_INFO);
    out->clips = Clips(encoding);
    return true;
  }
  *error = "--out " + path + ": libsndfile writes no " +
           FormatName(known->container, SFC_GET_FORMAT_INFO) + " file of " +
           std::to_string(channels) + (channels == 1 ? " channel" : " channels") + " at " +
           std::to_string(wholeRate) + " Hz";
  return false;
}

WrittenFormat FormatForLength(const OutputFormat& format, int channels, long long frames) {
  WrittenFormat written;
  written.format = format.format;
  if (!IsWav(format.format)) return written;
  const int encoding = format.format & SF_FORMAT_SUBMASK;
  const long long frameBytes =
      static_cast<long long>(channels) * kvtool::BytesPerSample(format.format);
  if (frameBytes > 0) {
    written.frameLimit = (kWavFileBytesMax - kWavHeaderRoom) / frameBytes;
    if (frames >= 0 && frames <= written.frameLimit) return written;
  }
  // Past 4 GiB, of a length not told before, or coded so that its length is not known: RF64,
  // where it takes the encoding.
  // (The encodings RF64 takes do not depend on the rate.)
  if (!Writable(SF_FORMAT_RF64 | encoding, channels, 48000)) return written;
  written.format = SF_FORMAT_RF64 | encoding;
  written.rf64Downgrade = true;
  written.frameLimit = -1;
  return written;
}

}  // namespace kvhost
