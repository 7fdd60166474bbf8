#pragma once
// The looks of the vector-drawn controls: fills the plug-in's 110 style sets once, while the
// plug-in object is constructed, before any control is built.
#include "editor/layout/EditorBuildTarget.h"

namespace kveditor {

// Fills the style sets (they must exist) from the style tables, with the readout colours the
// settings hold now.
void BuildControlStyles(IStyleSetList& sets, const ColorSettingLookup& colorOf);

}  // namespace kveditor
