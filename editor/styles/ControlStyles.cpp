#include "editor/styles/ControlStyles.h"

#include "editor/styles/FillStyleSets.h"
#include "editor/styles/StyleIds.h"
#include "plugin/Korvanelle.h"

static_assert(kNumStyleIds == Korvanelle::kNumStyleSets, "one style id per style set");

namespace kveditor {

void BuildControlStyles(Korvanelle* plug) {
  if (!plug) return;
  StyleBuildColours colours;
  colours.mReadoutLabel = plug->mColorRecords[kColor_RVC11].color;
  colours.mReadoutSpare = plug->mColorRecords[kColor_RVC13].color;
  // The inner panel colours, one per readout: BG, Label, BGI and Text colours in blocks of four.
  for (int i = 0; i < 6; ++i)
    colours.mValueBackground[i] = plug->mColorRecords[kColor_BGI_ILc + 4 * i].color;
  FillStyleSets(plug->mStyleSets, colours);
}

}  // namespace kveditor
