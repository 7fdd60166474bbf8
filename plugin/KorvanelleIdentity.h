#pragma once
// Who the meter is towards hosts: maker, product, codes, category, channel configurations, the
// host view class and the MIDI node's name. The plug-in object and the module's declaration
// both take them from here; the host tests' module declares itself the same way.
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
namespace identity {

// One effect type per channel configuration, "EFN1" for 1-1 to "EFN8" for 8-8.
inline constexpr hostlib::OSType kEffectTypeCodes[] = {
    hostlib::FourCC("EFN1"), hostlib::FourCC("EFN2"), hostlib::FourCC("EFN3"),
    hostlib::FourCC("EFN4"), hostlib::FourCC("EFN5"), hostlib::FourCC("EFN6"),
    hostlib::FourCC("EFN7"), hostlib::FourCC("EFN8")};
inline constexpr std::int32_t kTypeCapabilities[] = {8, 48, 55};

}  // namespace identity

inline const PlugDeclaration& KorvanelleDeclaration() {
  static const PlugDeclaration declaration = [] {
    PlugDeclaration d;
    d.makerName = kMakerName;
    d.makerCode = kMakerCode;
    d.productName = kProductName;
    d.productNumber = 2;
    d.groupCapability = 14;
    d.categoryText = "SoundField";
    d.channelConfigText = kChannelConfigText;
    d.effectTypeCodes = identity::kEffectTypeCodes;
    d.numEffectTypeCodes = 8;
    d.plugInCode = kPlugInCode;
    d.typeName = "Korvanelle";
    d.typeOption = 6;
    d.typeCapabilities = identity::kTypeCapabilities;
    d.numTypeCapabilities = 3;
    d.viewClassName = "IPlugDigiView";
    d.midiNodeName = "Korvanelle Midi";
    return d;
  }();
  return declaration;
}

}  // namespace kvmeter
