#pragma once
// The readouts' unit and caption texts assembled in one place from the plug-in's unit table and
// settings.
#include "editor/layout/ReadoutUnitTexts.h"

class EditorController;

// The texts for the plug-in's unit mode, reference offset, range mode, peak mode and gating;
// modes outside their range count as the nearest one.
ReadoutUnitTexts ReadoutUnitTextsOf(const EditorController& plug);
