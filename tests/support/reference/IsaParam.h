// Runs a test once per instruction-set build of the engine's kernels, forced through the
// dispatcher; a set this processor lacks is skipped. The set in use is restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dsp/simd/IsaDispatch.h"

namespace ref {

class ForcedIsa {
 public:
  explicit ForcedIsa(kvsimd::Isa isa) : mSaved(kvsimd::ActiveIsa()), mForced(kvsimd::ForceIsa(isa)) {}
  ~ForcedIsa() { kvsimd::ForceIsa(mSaved); }
  ForcedIsa(const ForcedIsa&) = delete;
  ForcedIsa& operator=(const ForcedIsa&) = delete;
  bool Forced() const { return mForced; }

 private:
  kvsimd::Isa mSaved;
  bool mForced;
};

// Forces the set for the test's lifetime or skips the test.
#define KV_FORCE_ISA_OR_SKIP(isa)                                                              \
  ::ref::ForcedIsa forcedIsa_(isa);                                                            \
  if (!forcedIsa_.Forced()) GTEST_SKIP() << "this processor lacks " << kvsimd::IsaName(isa)

inline std::string IsaParamName(const ::testing::TestParamInfo<kvsimd::Isa>& info) {
  return kvsimd::IsaName(info.param);
}

// Bit-for-bit equality of two doubles (NaN payloads and signed zeros included).
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace ref
