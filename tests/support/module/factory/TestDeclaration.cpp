// The test module declares itself with the meter's maker, codes and channel configurations, so
// that the host tests see the declaration a real module gives.
#include "tests/support/module/TestDeclaration.h"

namespace {

constexpr hostlib::OSType kEffectTypeCodes[] = {hostlib::FourCC("EFN1"), hostlib::FourCC("EFN2"),
                                                hostlib::FourCC("EFN3"), hostlib::FourCC("EFN4"),
                                                hostlib::FourCC("EFN5"), hostlib::FourCC("EFN6"),
                                                hostlib::FourCC("EFN7"), hostlib::FourCC("EFN8")};
constexpr std::int32_t kTypeCapabilities[] = {8, 48, 55};

PlugDeclaration MakeTestDeclaration() {
  PlugDeclaration d;
  d.makerName = testmodule::kMakerName;
  d.makerCode = testmodule::kMakerCode;
  d.productName = testmodule::kProductName;
  d.productNumber = 2;
  d.groupCapability = 14;
  d.categoryText = "SoundField";
  d.channelConfigText = testmodule::kChannelConfigText;
  d.effectTypeCodes = kEffectTypeCodes;
  d.numEffectTypeCodes = 8;
  d.plugInCode = testmodule::kPlugInCode;
  d.typeName = "Korvanelle";
  d.typeOption = 6;
  d.typeCapabilities = kTypeCapabilities;
  d.numTypeCapabilities = 3;
  d.viewClassName = "IPlugDigiView";
  d.midiNodeName = "Korvanelle Midi";
  return d;
}

}  // namespace

const PlugDeclaration& ModuleDeclaration() {
  static const PlugDeclaration declaration = MakeTestDeclaration();
  return declaration;
}
