/*
 * Copies the readout colours into the style entries that draw them. A constant table ties each
 * colour parameter to between one and three entries; ApplyReadoutColors asks colorOf once per row
 * and writes the answer to each target that EntryOf finds. Targets are addressed by set, layer and
 * index, so the sets need their layers first, and reordering layers or entries in the style tables
 * can make a target point at something else.
 */
#include "editor/styles/ReadoutColorTargets.h"

#include <cstddef>

#include "editor/styles/StyleIds.h"
#include "meter/ParamIds.h"

namespace {

// Selects the fields that take the colour: kFill writes the shape's fill alone, kText the text
// colour and, for text entries, the fill as well.
enum class Target { kFill, kText };

// One target: the entry at index `entry` of the first or last layer of a style set.
struct ColorTarget {
  int styleSet;
  bool firstLayer;
  int entry;
};

struct ReadoutColorRow {
  int param;
  Target what;
  ColorTarget targets[3];
  // Must equal the number of targets written in the row. Unused places are {0, false, 0}, which
  // would otherwise be taken as the last layer of set 0.
  int numTargets;
};

// Entry 0 is the state 0 look. The sets named through this helper have a single layer in the style
// tables, so their first and last layers coincide.
constexpr ColorTarget Last(int set) { return {set, false, 0}; }

// clang-format off
constexpr ReadoutColorRow kReadoutColorRows[] = {
    {kColor_BG_Readoutc, Target::kFill, {Last(kStyleReadoutPanel)}, 1},
    {kColor_RVC13,       Target::kFill, {Last(kStyleSpareReadoutPanel)}, 1},
    {kColor_BG_ILc,      Target::kFill, {Last(kStyleILCell)}, 1},
    {kColor_Label_ILc,   Target::kText, {Last(kStyleILCaption), Last(kStyleILUnit), {kStyleDialogFrame, true, 1}}, 3},
    {kColor_BGI_ILc,     Target::kFill, {Last(kStyleILValueBackground)}, 1},
    {kColor_Text_ILc,    Target::kText, {Last(kStyleILValue), Last(kStyleILAlertCount)}, 2},
    {kColor_BG_SLc,      Target::kFill, {Last(kStyleSLCell)}, 1},
    {kColor_Label_SLc,   Target::kText, {Last(kStyleSLCaption), Last(kStyleSLUnit), Last(kStyleILSLSecondValue)}, 3},
    {kColor_BGI_SLc,     Target::kFill, {Last(kStyleSLValueBackground)}, 1},
    {kColor_Text_SLc,    Target::kText, {Last(kStyleSLValue), Last(kStyleSLAlertCount)}, 2},
    {kColor_BG_MLc,      Target::kFill, {Last(kStyleMLCell)}, 1},
    {kColor_Label_MLc,   Target::kText, {Last(kStyleMLCaption), Last(kStyleMLUnit), Last(kStyleMLSecondValue)}, 3},
    {kColor_BGI_MLc,     Target::kFill, {Last(kStyleMLValueBackground)}, 1},
    {kColor_Text_MLc,    Target::kText, {Last(kStyleMLValue)}, 1},
    {kColor_BG_Timec,    Target::kFill, {Last(kStyleTimeCell)}, 1},
    {kColor_Label_Timec, Target::kText, {Last(kStyleTimeCaption), Last(kStyleTimeFormat)}, 2},
    {kColor_BGI_Timec,   Target::kFill, {Last(kStyleTimeValueBackground)}, 1},
    {kColor_Text_Timec,  Target::kText, {Last(kStyleTimeValue)}, 1},
    {kColor_BG_Rangec,   Target::kFill, {Last(kStyleRangeCell)}, 1},
    {kColor_Label_Rangec, Target::kText, {Last(kStyleRangeCaption), Last(kStyleRangeUnit), Last(kStyleRangeSecondValue)}, 3},
    {kColor_BGI_Rangec,  Target::kFill, {Last(kStyleRangeValueBackground)}, 1},
    {kColor_Text_Rangec, Target::kText, {Last(kStyleRangeValue), Last(kStyleRangeLowLevel), Last(kStyleRangeHighLevel)}, 3},
    {kColor_BG_Peakc,    Target::kFill, {Last(kStylePeakCell)}, 1},
    {kColor_Label_Peakc, Target::kText, {Last(kStylePeakCaption), Last(kStylePeakUnit), Last(kStylePeakSecondValue)}, 3},
    {kColor_BGI_Peakc,   Target::kFill, {Last(kStylePeakValueBackground)}, 1},
    {kColor_Text_Peakc,  Target::kText, {Last(kStylePeakValue), Last(kStylePeakAlertCount)}, 2},
};
// clang-format on

IShapeStyle* EntryOf(const IStyleSetList& sets, const ColorTarget& t) {
  IStyleSet* set = StyleSetAt(sets, t.styleSet);
  if (!set || set->mLayers.empty()) return nullptr;
  IStyleLayer& layer = t.firstLayer ? set->mLayers.front() : set->mLayers.back();
  if (t.entry < 0 || static_cast<std::size_t>(t.entry) >= layer.mEntries.size()) return nullptr;
  // Points into the layer's own vector, so it holds only until entries are added or removed;
  // ApplyReadoutColors uses it at once.
  return &layer.mEntries[static_cast<std::size_t>(t.entry)];
}

}  // namespace

namespace kveditor {

void ApplyReadoutColors(IStyleSetList& sets, const std::function<IColor(int param)>& colorOf) {
  for (const ReadoutColorRow& row : kReadoutColorRows) {
    const IColor c = colorOf(row.param);
    for (int i = 0; i < row.numTargets; ++i) {
      IShapeStyle* e = EntryOf(sets, row.targets[i]);
      if (!e) continue;
      if (row.what == Target::kFill) {
        e->mFillColor = c;
      } else {
        // The drawing takes a text's colour from its text block; a text entry keeps its fill
        // colour, which holds the text colour too, the same.
        e->mTextStyle.mColor = c;
        // The dialogue frame's target is a rounded rectangle with a transparent fill. Without this
        // test the label colour would fill its inside.
        if (e->mKind == kShapeText || e->mKind == kShapeTextAtRect) e->mFillColor = c;
      }
    }
  }
}

}  // namespace kveditor
