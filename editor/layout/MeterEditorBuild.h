#pragma once
// The meter's editor build as the plug-in object reaches it: the module passes this to the
// plug-in's factory.
#include "editor/layout/EditorBuild.h"

namespace kveditor {

const EditorBuild& MeterEditorBuild();

}  // namespace kveditor
