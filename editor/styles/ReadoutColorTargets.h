#pragma once
// The readout colours in the style sets of the readout panel: each colour parameter of the
// readouts recolours the fill of its background sets or the text of its caption, unit and value
// sets. The sets are the editor construction's; one that lacks the layer or entry is skipped.
#include <functional>

#include "controls/kit/StyleSet.h"
#include "framework/graphics/IGraphicsStructs.h"

namespace kveditor {

// Every readout colour parameter's colour (colorOf(param)) into the entries it recolours.
void ApplyReadoutColors(IStyleSetList& sets, const std::function<IColor(int param)>& colorOf);

}  // namespace kveditor
