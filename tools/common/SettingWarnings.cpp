/*
 * Checks a meter setting against a file's channel count or sample rate and words a mismatch as one
 * line; an empty string means there is nothing to report. The channel check compares the
 * configuration row with the file channel by channel. The two rate checks both rest on
 * DialogGate::RunsAtRate(), so they speak up at the same rates.
 */
#include "tools/common/SettingWarnings.h"

#include <cstdio>
#include <vector>

#include "dsp/ChannelRouting.h"
#include "dsp/DialogGate.h"

namespace kvtool {

namespace {

std::string ChannelList(int first, int last) {
  return first == last ? std::to_string(first)
                       : std::to_string(first) + "-" + std::to_string(last);
}

std::string RateText(double sampleRate) {
  char rate[32];
  std::snprintf(rate, sizeof rate, "%g Hz", sampleRate);
  return rate;
}

}  // namespace

std::string ChannelConfigWarning(int configRow, int fileChannels) {
  const ChannelConfigRow* row = ChannelConfigRowAt(configRow);
  // A row number without an entry gives no warning, and it must not reach the index into
  // ChannelConfigNames below.
  if (!row) return "";
  std::vector<int> unmeasured;
  int beyond = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (c < fileChannels && !row->channelEnabled[c]) unmeasured.push_back(c + 1);
    if (c >= fileChannels && row->channelEnabled[c]) ++beyond;
  }
  const std::string config = std::string("\"Channel Config\" is \"") + ChannelConfigNames[configRow] + "\"";
  if (!unmeasured.empty()) {
    std::string list;
    // Neighbouring channels are joined into runs: 3, 4 and 6 come out as "3-4, 6".
    for (std::size_t i = 0; i < unmeasured.size();) {
      std::size_t j = i;
      while (j + 1 < unmeasured.size() && unmeasured[j + 1] == unmeasured[j] + 1) ++j;
      list += (list.empty() ? "" : ", ") + ChannelList(unmeasured[i], unmeasured[j]);
      i = j + 1;
    }
    const std::size_t n = unmeasured.size();
    return std::to_string(n) + " of the file's " + std::to_string(fileChannels) + " channels (" +
           list + ") " + (n == 1 ? "is" : "are") + " not measured: " + config;
  }
  // Reached only when no channel of the file was found unmeasured: a row that both skips channels
  // of the file and measures absent ones gets the message above alone.
  if (beyond > 0) {
    return config + ", which measures " + std::to_string(row->channelCount) +
           " channels; the file has " + std::to_string(fileChannels) +
           ", the others are measured as silence";
  }
  return "";
}

std::string DialogRateWarning(double sampleRate) {
  if (DialogGate::RunsAtRate(sampleRate)) return "";
  return std::string("\"Gating mode\" is \"Dial\", but the speech detector runs only at 32000, "
                     "44100 and 48000 Hz, not at ") +
         RateText(sampleRate) + ": the dialogue loudness and share stay \"---\"";
}

std::string DialogRateReason(double sampleRate) {
  if (DialogGate::RunsAtRate(sampleRate)) return "";
  return "the speech detector does not run at " + RateText(sampleRate);
}

}  // namespace kvtool
