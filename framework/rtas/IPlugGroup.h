#pragma once
// IPlugGroup: the module's plug-in group. It declares maker and product, one effect type per
// channel configuration of the module's declaration, the process creator and the host view class.
#include <cstdint>

#include "platform/hostlib/CEffectGroup.h"

class IPlugGroup : public hostlib::CEffectGroup {
 public:
  IPlugGroup();
  ~IPlugGroup() override = default;

  void Initialize() override;
  void RegisterEffectTypes() override;

  // Registers the effect types of a channel configuration text (pairs "%d-%d" separated by
  // blanks) with the given category bits; at most one type per entry of the type code list.
  void RegisterEffectTypesFor(const char* channelConfigText, std::int32_t categoryBits);

  static hostlib::CEffectProcess* MakeProcess();
  // The creator of the host view class: an IPlugDigiView, linked to the glue by the process.
  static hostlib::CCustomView* MakeHostView();
};
