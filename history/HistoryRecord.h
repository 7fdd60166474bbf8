// HistoryRecord: the measurement snapshot taken at every history tick (about every 100 ms of
// measured audio), and its 220-byte image, the record format of the state chunk's history.
//
// The struct holds the fields in image order, but the compiler pads it (doubles after the
// 15 flag bytes), so it is never copied to or from bytes as a whole: EncodeHistoryRecord and
// DecodeHistoryRecord write and read every field at its image offset, little-endian. The
// reserved bytes travel with the record as they were read (zero in records the meter takes), so
// a restored history is saved again byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kNumAlerts = 15;

struct HistoryRecord {
  int32_t gateMode = 0;   // "Gating mode" when taken: 0 Off, 1 G8, 2 G10, 3 Dial
  int32_t peakMode = 0;   // "Peak Mode": 0 Peak, 1 True Peak
  double integrated = 0.0;            // shown loudness of the gating in use
  double integratedLevelGated = 0.0;  // programme-gated shown loudness in every mode
  double shortTerm = 0.0;
  double shortTermMax = 0.0;
  double momentary = 0.0;
  double momentaryMax = 0.0;
  double range = 0.0;           // LU, of the gating in use
  double rangeProgramme = 0.0;  // LU, programme range in every mode
  double rangeLow = 0.0;        // percentile levels of the range held in `range`
  double rangeHigh = 0.0;
  double plr = 0.0;
  double psr = 0.0;
  double psrMin = 0.0;
  double peakMax = 0.0;      // dBFS, largest sample peak since the engine was reset
  double truePeakMax = 0.0;  // dBFS, largest true peak since then
  double peak = 0.0;         // dBFS, largest sample peak since the previous tick
  double truePeak = 0.0;     // dBFS, largest true peak since the previous tick
  int32_t timerHours = 0;    // time of the tick by "Timer Mode"
  int32_t timerMinutes = 0;
  int32_t timerSeconds = 0;
  int32_t timerTenths = 0;
  int32_t clockHour = 0;     // local wall-clock time of the tick
  int32_t clockMinute = 0;
  int32_t clockSecond = 0;
  int32_t clockTenths = 0;
  int32_t clockYear = 0;
  int32_t clockMonth = 0;
  int32_t clockDay = 0;
  uint8_t marked = 0;            // set by the "Set marker" command
  uint8_t reserved1[3] = {};     // image bytes 189..191, kept as read
  double dialogPercentage = 0.0;  // share of speech blocks, %
  int32_t dialogPresent = 0;      // 1 when the last decided dialogue block was speech
  uint8_t alertFlags[kNumAlerts] = {};  // active flags, bytes 204..218 of the image
  uint8_t reserved2 = 0;                // image byte 219, kept as read

  bool operator==(const HistoryRecord&) const = default;
};

// Byte offsets of the image.
namespace HistoryImage {
inline constexpr size_t kSize = 220;
inline constexpr size_t kGateMode = 0;
inline constexpr size_t kPeakMode = 4;
inline constexpr size_t kIntegrated = 8;
inline constexpr size_t kIntegratedLevelGated = 16;
inline constexpr size_t kShortTerm = 24;
inline constexpr size_t kShortTermMax = 32;
inline constexpr size_t kMomentary = 40;
inline constexpr size_t kMomentaryMax = 48;
inline constexpr size_t kRange = 56;
inline constexpr size_t kRangeProgramme = 64;
inline constexpr size_t kRangeLow = 72;
inline constexpr size_t kRangeHigh = 80;
inline constexpr size_t kPlr = 88;
inline constexpr size_t kPsr = 96;
inline constexpr size_t kPsrMin = 104;
inline constexpr size_t kPeakMax = 112;
inline constexpr size_t kTruePeakMax = 120;
inline constexpr size_t kPeak = 128;
inline constexpr size_t kTruePeak = 136;
inline constexpr size_t kTimer = 144;  // 4 x int32
inline constexpr size_t kClock = 160;  // 7 x int32
inline constexpr size_t kMarked = 188;
inline constexpr size_t kReserved1 = 189;  // 3 bytes, zero when the meter takes the record
inline constexpr size_t kDialogPercentage = 192;
inline constexpr size_t kDialogPresent = 200;
inline constexpr size_t kAlertFlags = 204;  // 15 bytes
inline constexpr size_t kReserved2 = 219;   // 1 byte, zero when the meter takes the record

// Each field ends where the next begins, and the last byte ends the image.
static_assert(kPeakMode == kGateMode + 4 && kIntegrated == kPeakMode + 4);
static_assert(kTimer == kTruePeak + 8 && kClock == kTimer + 4 * 4);
static_assert(kMarked == kClock + 7 * 4 && kReserved1 == kMarked + 1);
static_assert(kDialogPercentage == kReserved1 + 3 && kDialogPercentage % 8 == 0);
static_assert(kDialogPresent == kDialogPercentage + 8 && kAlertFlags == kDialogPresent + 4);
static_assert(kReserved2 == kAlertFlags + kNumAlerts && kSize == kReserved2 + 1);
static_assert(kTruePeak == kIntegrated + 16 * 8, "seventeen doubles from integrated to truePeak");
}  // namespace HistoryImage

// Writes the record's image into out (HistoryImage::kSize bytes).
void EncodeHistoryRecord(const HistoryRecord& record, uint8_t* out);

// Reads an image (HistoryImage::kSize bytes), its reserved bytes included.
void DecodeHistoryRecord(const uint8_t* in, HistoryRecord* record);
