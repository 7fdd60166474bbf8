#pragma once
// Runs a check of pixel rows twice: with the wide (AVX2) row forms used where the processor has
// them, and with them turned off, so that both give the same words. The wide forms are turned
// back on afterwards.
#include <string>

#include "platform/imaging/WideRows.h"

template <typename Check>
void WideRowsBothWays(Check check) {
  for (const bool wide : {true, false}) {
    kvimg::wide::Use(wide);
    check(std::string(wide ? "wide" : "narrow"));
  }
  kvimg::wide::Use(true);
}
