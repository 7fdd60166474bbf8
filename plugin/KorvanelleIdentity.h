#pragma once
// Who the meter is towards hosts: maker, product, codes, category, channel configurations, the
// host view class and the MIDI node's name. The plug-in object and the module's declaration
// both take them from here.
#include <cstdint>

#include "framework/rtas/PlugDeclaration.h"
#include "platform/hostlib/FourCC.h"

namespace kvmeter {

inline constexpr const char* kMakerName = "Brindlecor";
inline constexpr hostlib::OSType kMakerCode = hostlib::FourCC("WRDN");
inline constexpr const char* kProductName = "Korvanelle";
inline constexpr hostlib::OSType kPlugInCode = hostlib::FourCC("WR29");
inline constexpr const char* kChannelConfigText = "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8";

// The module's declaration to the host.
const PlugDeclaration& KorvanelleDeclaration();

}  // namespace kvmeter
