#include "editor/styles/ControlStyles.h"

#include "editor/styles/FillStyleSets.h"
#include "meter/ParamIds.h"

namespace kveditor {

void BuildControlStyles(IStyleSetList& sets, const ColorSettingLookup& colorOf) {
  StyleBuildColours colours;
  colours.mReadoutLabel = colorOf(kColor_RVC11);
  colours.mReadoutSpare = colorOf(kColor_RVC13);
  // The inner panel colours, one per readout: BG, Label, BGI and Text colours in blocks of four.
  for (int i = 0; i < 6; ++i) colours.mValueBackground[i] = colorOf(kColor_BGI_ILc + 4 * i);
  FillStyleSets(sets, colours);
}

}  // namespace kveditor
