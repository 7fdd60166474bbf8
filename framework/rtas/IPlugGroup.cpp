// IPlugGroup: the module's declaration towards the host's plug-in library.
#include "framework/rtas/IPlugGroup.h"

#include <cstdio>
#include <cstring>

#include "framework/rtas/IPlugProcessRTAS.h"
#include "framework/rtas/PlugDeclaration.h"
#include "framework/rtas/editor/IPlugCustomUICarbon.h"

namespace kvrtas {

// Matching is exact and case-sensitive: "EQ" gives 1, while "eq" falls through to the value for
// unknown text.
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
  // Null and unlisted names both end here, which keeps them distinct from "None", whose bits are
  // 0.
  return 8192;
}

std::int32_t StemFormatForChannels(int channels) {
  // Indexed by channel count, and not a plain count minus one: 4 channels give 3, but 5 give 5, 7
  // give 8 and 8 give 12. The bounds check below must follow the table's length.
  static constexpr std::int32_t kStems[] = {-1, 0, 1, 2, 3, 5, 6, 8, 12};
  if (channels < 0 || channels > 8) return -1;
  return kStems[channels];
}

}  // namespace kvrtas

hostlib::CEffectGroup* CreateIPlugGroup() { return new IPlugGroup(); }

IPlugGroup::IPlugGroup() {
  const PlugDeclaration& d = ModuleDeclaration();
  SetMaker(d.makerName, d.makerCode);
  SetProduct(d.productName, d.productNumber);
  AddCapability(d.groupCapability);
}

void IPlugGroup::Initialize() {
  hostlib::CEffectGroup::Initialize();
  RegisterViewClass(ModuleDeclaration().viewClassName, &IPlugGroup::MakeHostView);
}

void IPlugGroup::RegisterEffectTypes() {
  const PlugDeclaration& d = ModuleDeclaration();
  RegisterEffectTypesFor(d.channelConfigText, kvrtas::CategoryBitsForText(d.categoryText));
}

// Walks the text one blank at a time. With at least two type codes, "1-1 2-2" makes a type from
// code 0 with stems 0 and 0, then one from code 1 with stems 1 and 1.
void IPlugGroup::RegisterEffectTypesFor(const char* text, std::int32_t categoryBits) {
  if (!text) return;
  const PlugDeclaration& d = ModuleDeclaration();
  int typeIdx = 0;
  const char* p = text;
  for (;;) {
    int nIn = 0;
    int nOut = 0;
    // Pairs beyond the type code list would have no code: they make no type.
    if (typeIdx < d.numEffectTypeCodes && std::sscanf(p, "%d-%d", &nIn, &nOut) == 2) {
      auto* type = new hostlib::CEffectTypeRTAS(d.effectTypeCodes[typeIdx], d.plugInCode,
                                                categoryBits);
      type->SetName(d.typeName);
      type->SetOption(d.typeOption);
      type->SetStemFormats(kvrtas::StemFormatForChannels(nIn), kvrtas::StemFormatForChannels(nOut),
                           0);
      for (int c = 0; c < d.numTypeCapabilities; ++c) type->AddCapability(d.typeCapabilities[c]);
      type->SetProcessCreator(&IPlugGroup::MakeProcess);
      AddEffectType(type);
      // Advances only after a pair was read, so a malformed piece uses up no type code and the
      // order of the valid pairs alone decides which code each gets.
      ++typeIdx;
    }
    // Searched after the parse, so the last pair, which has no blank behind it, is still
    // registered before the loop ends.
    const char* blank = std::strchr(p, ' ');
    if (!blank) break;
    p = blank + 1;
  }
}

// Static, so that its address can serve as the process creator set on each effect type.
hostlib::CEffectProcess* IPlugGroup::MakeProcess() {
  return new IPlugProcessRTAS(ModuleDeclaration().plugInCode);
}

hostlib::CCustomView* IPlugGroup::MakeHostView() { return new IPlugDigiView(); }
