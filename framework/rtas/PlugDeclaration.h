#pragma once
// The compiled-in declaration of the plug-in module: maker, product, category, channel
// configurations, codes and the host view class.
#include <cstdint>

#include "platform/hostlib/FourCC.h"

namespace kvrtas {

inline constexpr const char* kMakerName = "Brindlecor";
inline constexpr hostlib::OSType kMakerCode = hostlib::FourCC("WRDN");
inline constexpr const char* kProductName = "Korvanelle";
inline constexpr std::int32_t kProductNumber = 2;
inline constexpr std::int32_t kGroupCapability = 14;
inline constexpr const char* kCategoryText = "SoundField";
inline constexpr const char* kChannelConfigText = "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8";
inline constexpr hostlib::OSType kEffectTypeCodes[] = {
    hostlib::FourCC("EFN1"), hostlib::FourCC("EFN2"), hostlib::FourCC("EFN3"),
    hostlib::FourCC("EFN4"), hostlib::FourCC("EFN5"), hostlib::FourCC("EFN6"),
    hostlib::FourCC("EFN7"), hostlib::FourCC("EFN8")};
inline constexpr int kNumEffectTypeCodes = 8;
inline constexpr hostlib::OSType kPlugInCode = hostlib::FourCC("WR29");
inline constexpr const char* kTypeName = "Korvanelle";
inline constexpr std::int32_t kTypeOption = 6;
inline constexpr std::int32_t kTypeCapabilities[] = {8, 48, 55};
inline constexpr const char* kViewClassName = "IPlugDigiView";
inline constexpr const char* kMidiNodeName = "Korvanelle Midi";

// Category bits of a category text: the first of the eleven names that equals it; 8192 for
// any other text.
std::int32_t CategoryBitsForText(const char* text);
// The library's stem format code for a channel count (-1 for 0 and for more than 8).
std::int32_t StemFormatForChannels(int channels);

}  // namespace kvrtas
