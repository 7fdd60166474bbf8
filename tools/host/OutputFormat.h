// The format of kvhost's --out file, from its name's extension: the containers libsndfile
// names by their extension (.wav, .flac, .aiff, .caf, .w64, .rf64, .au, .oga, ...) and the
// other names in common use for some of them (.aif, .ogg, .opus, .mp3). Within the container
// the encoding is the input's where the container takes it (a lossy one only in the input's
// own container), else 24-bit PCM, else the container's own codec (Vorbis for OGG, MPEG
// layer III for MPEG), else the first encoding libsndfile writes into it at the audio's
// channel count and rate. A WAV is of the input's kind (plain or extensible), and for another
// input extensible for more than two channels or more than 16 bits a sample.
#pragma once

#include <string>

namespace kvhost {

struct OutputFormat {
  int format = 0;         // libsndfile's container | encoding
  std::string container;  // libsndfile's names, e.g. "FLAC (Free Lossless Audio Codec)"
  std::string encoding;   // e.g. "Signed 24 bit PCM"
  // Integer samples: libsndfile clips what lies past full scale (a float or a lossy encoding
  // keeps it).
  bool clips = false;
};

// The format for `path` with the input's format (libsndfile's number), channels and rate.
// False with one line for a name without an extension libsndfile knows, and for a container
// that takes no encoding at that channel count and rate.
bool ChooseOutputFormat(const std::string& path, int inputFormat, int channels, double rate,
                        OutputFormat* out, std::string* error);

// How a file of `frames` frames (-1: a length not told before the audio) is written in a
// format: a WAV as that WAV while the whole file stays below 4 GiB, which its 32-bit size words
// hold; past it, or of a length not told, as RF64, which libsndfile turns back into a WAV (an
// extensible one) on closing when the audio stayed below 4 GiB after all. Another container
// as it is.
struct WrittenFormat {
  int format = 0;              // libsndfile's container | encoding
  bool rf64Downgrade = false;  // an RF64 to be turned back into a WAV when it fits one
  long long frameLimit = -1;   // the most frames the file holds (-1: no limit)
};
WrittenFormat FormatForLength(const OutputFormat& format, int channels, long long frames);

// The extensions ChooseOutputFormat takes, in alphabetical order: "aif, aiff, au, ...".
std::string KnownOutputExtensions();

}  // namespace kvhost
