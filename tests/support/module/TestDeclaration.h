#pragma once
// The test module's identity towards the host (ModuleDeclaration is defined beside it).
#include "framework/rtas/PlugDeclaration.h"

namespace testmodule {

inline constexpr const char* kMakerName = "Brindlecor";
inline constexpr hostlib::OSType kMakerCode = hostlib::FourCC("WRDN");
inline constexpr const char* kProductName = "Korvanelle";
inline constexpr hostlib::OSType kPlugInCode = hostlib::FourCC("WR29");
inline constexpr const char* kChannelConfigText = "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8";

}  // namespace testmodule
