// IPlugGroup: the module's declaration towards the host's plug-in library.
#include "framework/rtas/IPlugGroup.h"

#include <cstdio>
#include <cstring>

#include "framework/rtas/IPlugProcessRTAS.h"
#include "framework/rtas/PlugDeclaration.h"
#include "framework/rtas/editor/IPlugCustomUICarbon.h"

namespace kvrtas {

std::int32_t CategoryBitsForText(const char* text) {
  struct Category {
    const char* name;
    std::int32_t bits;
  };
  static constexpr Category kCategories[] = {
      {"None", 0},         {"EQ", 1},          {"Dynamics", 2},        {"PitchShift", 4},
      {"Reverb", 8},       {"Delay", 16},      {"Modulation", 32},     {"Harmonic", 64},
      {"NoiseReduction", 128}, {"Dither", 256}, {"SoundField", 512}};
  if (text)
    for (const Category& c : kCategories)
      if (std::strcmp(text, c.name) == 0) return c.bits;
  return 8192;
}

std::int32_t StemFormatForChannels(int channels) {
  static constexpr std::int32_t kStems[] = {-1, 0, 1, 2, 3, 5, 6, 8, 12};
  if (channels < 0 || channels > 8) return -1;
  return kStems[channels];
}

}  // namespace kvrtas

hostlib::CEffectGroup* CreateIPlugGroup() { return new IPlugGroup(); }

IPlugGroup::IPlugGroup() {
  SetMaker(kvrtas::kMakerName, kvrtas::kMakerCode);
  SetProduct(kvrtas::kProductName, kvrtas::kProductNumber);
  AddCapability(kvrtas::kGroupCapability);
}

void IPlugGroup::Initialize() {
  hostlib::CEffectGroup::Initialize();
  RegisterViewClass(kvrtas::kViewClassName, &IPlugGroup::MakeHostView);
}

void IPlugGroup::RegisterEffectTypes() {
  RegisterEffectTypesFor(kvrtas::kChannelConfigText,
                         kvrtas::CategoryBitsForText(kvrtas::kCategoryText));
}

void IPlugGroup::RegisterEffectTypesFor(const char* text, std::int32_t categoryBits) {
  if (!text) return;
  int typeIdx = 0;
  const char* p = text;
  for (;;) {
    int nIn = 0;
    int nOut = 0;
    // Pairs beyond the type code list would have no code: they make no type.
    if (typeIdx < kvrtas::kNumEffectTypeCodes && std::sscanf(p, "%d-%d", &nIn, &nOut) == 2) {
      auto* type = new hostlib::CEffectTypeRTAS(kvrtas::kEffectTypeCodes[typeIdx],
                                                kvrtas::kPlugInCode, categoryBits);
      type->SetName(kvrtas::kTypeName);
      type->SetOption(kvrtas::kTypeOption);
      type->SetStemFormats(kvrtas::StemFormatForChannels(nIn), kvrtas::StemFormatForChannels(nOut),
                           0);
      for (std::int32_t cap : kvrtas::kTypeCapabilities) type->AddCapability(cap);
      type->SetProcessCreator(&IPlugGroup::MakeProcess);
      AddEffectType(type);
      ++typeIdx;
    }
    const char* blank = std::strchr(p, ' ');
    if (!blank) break;
    p = blank + 1;
  }
}

hostlib::CEffectProcess* IPlugGroup::MakeProcess() {
  return new IPlugProcessRTAS(kvrtas::kPlugInCode);
}

hostlib::CCustomView* IPlugGroup::MakeHostView() { return new IPlugDigiView(); }
