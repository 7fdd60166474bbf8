#pragma once
// Fills the plug-in's style sets with the looks of the editor's vector-drawn controls, from the
// tables of StyleTables.cpp. Runs once, right after the empty sets are made and before any
// control exists; afterwards only the parameter-change handler recolours some entries.
#include "controls/kit/StyleSet.h"
#include "framework/graphics/IGraphicsStructs.h"

// The readout colours the sets take when they are built.
struct StyleBuildColours {
  IColor mReadoutLabel;        // kColor_RVC11
  IColor mReadoutSpare;        // kColor_RVC13
  IColor mValueBackground[6];  // kColor_BGI_ILc .. kColor_BGI_Peakc
};

// Appends the layers of every set the tables name to the sets of the list (a set the list does
// not hold is skipped) and keeps each set's number of states at its largest layer's size.
void FillStyleSets(IStyleSetList& sets, const StyleBuildColours& colours);
