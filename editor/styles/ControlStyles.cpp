#include "editor/styles/ControlStyles.h"

#include "editor/styles/StyleIds.h"
#include "plugin/Korvanelle.h"

static_assert(kNumStyleIds == Korvanelle::kNumStyleSets, "one style id per style set");

namespace kveditor {

void BuildControlStyles(Korvanelle* /*plug*/) {}

}  // namespace kveditor
