// The engine's gatings ("Gating mode"): none, the programme gate at -8 or -10 LU (relative),
// and the dialogue gate, which measures only the blocks the speech detector calls speech.
#pragma once

#include <cstdint>

enum GateMode : uint32_t {
  kGateOff = 0,
  kGateG8 = 1,
  kGateG10 = 2,
  kGateDialog = 3,
};
