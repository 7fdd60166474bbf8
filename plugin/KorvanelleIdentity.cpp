/*
 * Builds the record that declares the meter to its host, taking names and codes from the identity
 * header and the effect types and capabilities from the tables here.
 */
#include "plugin/KorvanelleIdentity.h"

namespace kvmeter {

namespace {

// One effect type per channel configuration, "EFN1" for 1-1 to "EFN8" for 8-8.
constexpr hostlib::OSType kEffectTypeCodes[] = {hostlib::FourCC("EFN1"), hostlib::FourCC("EFN2"),
                                                hostlib::FourCC("EFN3"), hostlib::FourCC("EFN4"),
                                                hostlib::FourCC("EFN5"), hostlib::FourCC("EFN6"),
                                                hostlib::FourCC("EFN7"), hostlib::FourCC("EFN8")};
constexpr std::int32_t kTypeCapabilities[] = {8, 48, 55};

}  // namespace

const PlugDeclaration& KorvanelleDeclaration() {
  // The lambda runs on the first call only; later calls return the same object.
  static const PlugDeclaration declaration = [] {
    PlugDeclaration d;
    d.makerName = kMakerName;
    d.makerCode = kMakerCode;
    d.productName = kProductName;
    d.productNumber = 2;
    d.groupCapability = 14;
    d.categoryText = "SoundField";
    d.channelConfigText = kChannelConfigText;
    d.effectTypeCodes = kEffectTypeCodes;
    // Counted by hand: a ninth channel configuration would need its text, its code in the table
    // and this number changed together.
    d.numEffectTypeCodes = 8;
    d.plugInCode = kPlugInCode;
    d.typeName = "Korvanelle";
    d.typeOption = 6;
    d.typeCapabilities = kTypeCapabilities;
    // Must equal the length of kTypeCapabilities, here 8, 48 and 55.
    d.numTypeCapabilities = 3;
    d.viewClassName = "IPlugDigiView";
    d.midiNodeName = "Korvanelle Midi";
    return d;
  }();
  return declaration;
}

}  // namespace kvmeter
