#pragma once
// What a plug-in module declares to the host: maker, product, category, channel
// configurations, codes, the host view class and the MIDI node's name. The framework knows no
// module: each module defines ModuleDeclaration beside its plug-in (as it defines
// CreatePlugInstance), and the group and the process object read it from there.
#include <cstdint>

#include "platform/hostlib/FourCC.h"

struct PlugDeclaration {
  const char* makerName = "";
  hostlib::OSType makerCode = 0;
  const char* productName = "";
  std::int32_t productNumber = 0;
  std::int32_t groupCapability = 0;
  const char* categoryText = "";
  // Pairs "%d-%d" separated by blanks: one effect type per pair, with the code of its entry.
  const char* channelConfigText = "";
  const hostlib::OSType* effectTypeCodes = nullptr;
  int numEffectTypeCodes = 0;
  hostlib::OSType plugInCode = 0;
  const char* typeName = "";
  std::int32_t typeOption = 0;
  const std::int32_t* typeCapabilities = nullptr;
  int numTypeCapabilities = 0;
  const char* viewClassName = "";
  const char* midiNodeName = "";
};

// The declaration of the module this framework is linked into; defined by the module.
const PlugDeclaration& ModuleDeclaration();

namespace kvrtas {

// Category bits of a category text: the first of the eleven names that equals it; 8192 for
// any other text.
std::int32_t CategoryBitsForText(const char* text);
// The library's stem format code for a channel count (-1 for 0 and for more than 8).
std::int32_t StemFormatForChannels(int channels);

}  // namespace kvrtas
