#pragma once
// The readouts' unit and caption texts assembled in one place from the plug-in's unit table and
// settings.
#include "editor/layout/ReadoutUnitTexts.h"

class EditorController;

// The texts for the unit mode, reference offset, range mode, peak mode and gating in use;
// modes outside their range count as the nearest one.
ReadoutUnitTexts UnitTextsOfSettings(const EditorController& controller);
