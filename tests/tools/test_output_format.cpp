// kvhost's --out format from the file name: the container by its extension, the encoding from
// the input where the container takes it, 24-bit PCM or the container's codec otherwise, a WAV
// of the input's kind written as RF64 only past 4 GiB, and a refusal in one line for a name no
// format has.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <string>

#include "tools/host/OutputFormat.h"

namespace {

TEST(OutputFormat, FollowsTheExtensionAndKeepsTheInputsEncodingWhereItFits) {
  struct Case {
    const char* path;
    int input;
    int format;
    bool clips;
    int channels = 2;
  };
  const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const int wavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  const Case cases[] = {
      {"out.wav", wav16, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"dir.v2/out.FLAC", wav16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      // FLAC holds no float: 24-bit PCM.
      {"out.flac", wavFloat, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, true},
      {"out.wav", wavFloat, SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
      {"out.aiff", wav16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
      {"out.aif", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true},
      {"out.ogg", wav16, SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
      {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
      {"out.opus", SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
      {"out.mp3", wav16, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
      // A lossy stream goes into no lossless container, though WAV would take MP3.
      {"out.wav", SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, true},
      {"out.wav", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, true},
      // A WAV input's kind stays; another input's is the usual one: extensible for more than
      // two channels or more than 16 bits.
      {"out.wav", wav16, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, 6},
      {"out.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, true},
      {"out.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, false},
      {"out.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"out.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, true, 6},
      {"out.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, true},
      {"out.caf", SF_FORMAT_WAV | SF_FORMAT_ULAW, SF_FORMAT_CAF | SF_FORMAT_ULAW, true},
  };
  for (const Case& c : cases) {
    kvhost::OutputFormat f;
    std::string error;
    ASSERT_TRUE(kvhost::ChooseOutputFormat(c.path, c.input, c.channels, 48000.0, &f, &error))
        << c.path << error;
    EXPECT_EQ(f.format, c.format) << c.path << " from " << std::hex << c.input;
    EXPECT_EQ(f.clips, c.clips) << c.path;
    EXPECT_FALSE(f.container.empty());
    EXPECT_FALSE(f.encoding.empty());
  }
}

// A WAV stays one while the whole file stays below 4 GiB; past it, or of a length not told
// before, it is written as RF64 that becomes a WAV again if it ends below 4 GiB.
TEST(OutputFormat, AWavPast4GiBOrOfALengthNotToldIsWrittenAsRf64) {
  const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // 4 bytes a frame, 1 MiB kept for the other chunks.
  const long long stereo16 = (0xFFFFFFFFLL - (1LL << 20)) / 4;
  const struct {
    const char* name;
    int format;
    int channels;
    long long frames;
    int written;
    long long frameLimit;
  } cases[] = {
      {"a second", wav16, 2, 48000, wav16, stereo16},
      {"as long as a WAV holds", wav16, 2, stereo16, wav16, stereo16},
      {"a frame past it", wav16, 2, stereo16 + 1, SF_FORMAT_RF64 | SF_FORMAT_PCM_16, -1},
      {"a length not told", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, -1,
       SF_FORMAT_RF64 | SF_FORMAT_PCM_24, -1},
      {"6 hours of 5.1 in 24 bits", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 6LL * 3600 * 48000,
       SF_FORMAT_RF64 | SF_FORMAT_PCM_24, -1},
      {"another container", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, -1,
       SF_FORMAT_FLAC | SF_FORMAT_PCM_16, -1},
  };
  for (const auto& c : cases) {
    kvhost::OutputFormat format;
    format.format = c.format;
    const kvhost::WrittenFormat w = kvhost::FormatForLength(format, c.channels, c.frames);
    EXPECT_EQ(w.format, c.written) << c.name;
    EXPECT_EQ(w.rf64Downgrade, (c.written & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) << c.name;
    EXPECT_EQ(w.frameLimit, c.frameLimit) << c.name;
  }
}

TEST(OutputFormat, ANameOfNoFormatIsRefusedInOneLine) {
  struct Case {
    const char* path;
    int channels;
    const char* says;
  };
  const Case cases[] = {
      {"out.xyz", 2, "--out out.xyz: no audio format has the extension .xyz (known: aif, aiff,"},
      {"out", 2, "--out out: the name has no extension to take the audio format from"},
      {"dir.wav/out", 2, "the name has no extension"},
      {".wav", 2, "the name has no extension"},
      {"out.", 2, "the name has no extension"},
      {"out.mp3", 8, "--out out.mp3: libsndfile writes no MPEG-1/2 Audio file of 8 channels at 48000 Hz"},
  };
  for (const Case& c : cases) {
    kvhost::OutputFormat f;
    std::string error;
    EXPECT_FALSE(kvhost::ChooseOutputFormat(c.path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.channels,
                                            48000.0, &f, &error))
        << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  const std::string known = kvhost::KnownOutputExtensions();
  for (const char* ext : {"aif", "flac", "mp3", "ogg", "opus", "wav"})
    EXPECT_NE(known.find(ext), std::string::npos) << known;
}

}  // namespace
