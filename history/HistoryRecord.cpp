/*
 * Turns a history record into its byte image and back, one field at a time. Byte shifts build each
 * number, so the host's byte order never shows in the image. Runs of equal-sized fields go through
 * local tables indexed in image order. The encoder and decoder keep separate tables, which must
 * list the same fields in the same order, or a round trip swaps values without any error.
 */
#include "history/HistoryRecord.h"

#include <bit>
#include <cstring>
#include <iterator>

namespace {

using namespace HistoryImage;

void Put32(uint8_t* p, uint32_t v) {
  // The lowest byte goes first: 220 (0xDC) is stored as DC 00 00 00.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  // Widening before the shift matters: a plain byte promotes to int, too narrow for shifts of 32
  // and more.
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

void PutInt(uint8_t* out, size_t at, int32_t v) { Put32(out + at, static_cast<uint32_t>(v)); }
// The bit pattern is stored, not a converted number, so fractions, infinities and NaN keep their
// bits.
void PutDouble(uint8_t* out, size_t at, double v) { Put64(out + at, std::bit_cast<uint64_t>(v)); }
int32_t GetInt(const uint8_t* in, size_t at) { return static_cast<int32_t>(Get32(in + at)); }
double GetDouble(const uint8_t* in, size_t at) { return std::bit_cast<double>(Get64(in + at)); }

}  // namespace

void EncodeHistoryRecord(const HistoryRecord& r, uint8_t* out) {
  std::memset(out, 0, kSize);
  PutInt(out, kGateMode, r.gateMode);
  PutInt(out, kPeakMode, r.peakMode);
  // Position decides the offset: entry 12, psrMin, lands at 8 + 8 * 12 = 104, which is kPsrMin.
  const double doubles[] = {r.integrated, r.integratedLevelGated, r.shortTerm, r.shortTermMax,
                            r.momentary,  r.momentaryMax,        r.range,     r.rangeProgramme,
                            r.rangeLow,   r.rangeHigh,           r.plr,       r.psr,
                            r.psrMin,     r.peakMax,             r.truePeakMax, r.peak,
                            r.truePeak};
  for (size_t i = 0; i < std::size(doubles); ++i) PutDouble(out, kIntegrated + 8 * i, doubles[i]);
  const int32_t timer[] = {r.timerHours, r.timerMinutes, r.timerSeconds, r.timerTenths};
  for (size_t i = 0; i < 4; ++i) PutInt(out, kTimer + 4 * i, timer[i]);
  // The last entry, clockDay, starts at 160 + 4 * 6 = 184 and ends where kMarked begins.
  const int32_t clock[] = {r.clockHour, r.clockMinute, r.clockSecond, r.clockTenths,
                           r.clockYear, r.clockMonth,  r.clockDay};
  for (size_t i = 0; i < 7; ++i) PutInt(out, kClock + 4 * i, clock[i]);
  out[kMarked] = r.marked;
  std::memcpy(out + kReserved1, r.reserved1, sizeof r.reserved1);
  out[kReserved2] = r.reserved2;
  PutDouble(out, kDialogPercentage, r.dialogPercentage);
  PutInt(out, kDialogPresent, r.dialogPresent);
  std::memcpy(out + kAlertFlags, r.alertFlags, kNumAlerts);
}

// Overwrites every field, so one record can be reused across images. Values are taken unchecked;
// HistoryRecordFault judges their ranges afterwards.
void DecodeHistoryRecord(const uint8_t* in, HistoryRecord* r) {
  r->gateMode = GetInt(in, kGateMode);
  r->peakMode = GetInt(in, kPeakMode);
  // Holds pointers, so the loop stores straight into the record's own fields.
  double* doubles[] = {&r->integrated, &r->integratedLevelGated, &r->shortTerm, &r->shortTermMax,
                       &r->momentary,  &r->momentaryMax,        &r->range,     &r->rangeProgramme,
                       &r->rangeLow,   &r->rangeHigh,           &r->plr,       &r->psr,
                       &r->psrMin,     &r->peakMax,             &r->truePeakMax, &r->peak,
                       &r->truePeak};
  for (size_t i = 0; i < std::size(doubles); ++i) *doubles[i] = GetDouble(in, kIntegrated + 8 * i);
  int32_t* timer[] = {&r->timerHours, &r->timerMinutes, &r->timerSeconds, &r->timerTenths};
  for (size_t i = 0; i < 4; ++i) *timer[i] = GetInt(in, kTimer + 4 * i);
  int32_t* clock[] = {&r->clockHour, &r->clockMinute, &r->clockSecond, &r->clockTenths,
                      &r->clockYear, &r->clockMonth,  &r->clockDay};
  for (size_t i = 0; i < 7; ++i) *clock[i] = GetInt(in, kClock + 4 * i);
  r->marked = in[kMarked];
  std::memcpy(r->reserved1, in + kReserved1, sizeof r->reserved1);
  r->reserved2 = in[kReserved2];
  r->dialogPercentage = GetDouble(in, kDialogPercentage);
  r->dialogPresent = GetInt(in, kDialogPresent);
  std::memcpy(r->alertFlags, in + kAlertFlags, kNumAlerts);
}
