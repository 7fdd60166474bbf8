/*
 * Turns the constant style tables into layers of the plug-in's style sets. FillStyleSets first
 * gives each caption button the box and caption layers of its family, then appends the remaining
 * layer rows in table order. Both passes go through AppendLayer and AppendEntry, where
 * ColourSource turns each colour spec into a real colour. Layers are appended without clearing, so
 * a second run on the same sets would stack a second copy.
 */
#include "editor/styles/FillStyleSets.h"

#include <algorithm>

#include "controls/kit/ColorFromHexString.h"
#include "editor/styles/StyleRows.h"

namespace {

using namespace kvstyles;

// The colours a table's colour specs stand for.
struct ColourSource {
  const StyleBuildColours& readout;
  IColor tab;

  IColor Resolve(const ColourSpec& c) const {
    switch (c.from) {
      case ColourFrom::kTab: return tab;
      case ColourFrom::kReadoutLabel: return readout.mReadoutLabel;
      case ColourFrom::kReadoutSpare: return readout.mReadoutSpare;
      case ColourFrom::kValueBackgroundIL:
      case ColourFrom::kValueBackgroundSL:
      case ColourFrom::kValueBackgroundML:
      case ColourFrom::kValueBackgroundTime:
      case ColourFrom::kValueBackgroundRange:
      case ColourFrom::kValueBackgroundPeak:
        // The six enumerators must stay consecutive and in the order of mValueBackground:
        // kValueBackgroundTime lies 3 after kValueBackgroundIL and so picks mValueBackground[3].
        return readout.mValueBackground[static_cast<int>(c.from) -
                                        static_cast<int>(ColourFrom::kValueBackgroundIL)];
      case ColourFrom::kFixed: break;
    }
    return IColor(c.fixed.a, c.fixed.r, c.fixed.g, c.fixed.b);
  }
};

// Texts are centred vertically in their rectangle and drawn at the best quality.
constexpr int kTextPlacement = IShapeStyle::kVAlignCentre;
constexpr int kTextQuality = IText::kQualityClearType;

void AppendEntry(std::vector<IShapeStyle>& entries, const ShapeRow& row,
                 const ColourSource& colours, const char* caption, int textSize) {
  switch (row.kind) {
    case ShapeKind::kEmpty: AddEmptyStyle(entries); return;
    case ShapeKind::kRoundRect:
      AddRoundRectStyle(entries, colours.Resolve(row.fill), row.radius, row.frameOn,
                        colours.Resolve(row.frame), row.frameWidth, row.shadowOn,
                        colours.Resolve(row.shadow), row.shadowDx, row.shadowDy);
      return;
    case ShapeKind::kText:
      // A button's own caption and size win over the family's: "LRA" at 14 replaces the missing
      // text and the size 0 of the kToggle row.
      AddTextStyle(entries, caption ? caption : row.text, nullptr, colours.Resolve(row.fill),
                   textSize > 0 ? textSize : row.textSize, row.fontStyle, row.align, kTextPlacement,
                   kTextQuality);
      return;
  }
}

// Appends one layer of up to two entries to the set.
void AppendLayer(IStyleSet* set, const ShapeRow* entries, int count, const ColourSource& colours,
                 const char* caption = nullptr, int textSize = 0) {
  if (!set) return;
  IStyleLayer layer;
  for (int i = 0; i < count; ++i)
    AppendEntry(layer.mEntries, entries[i], colours, caption, textSize);
  // Never lowers the count: a text layer of 1 after a box layer of 2 leaves it unchanged. The size
  // has to be read before the move below empties the layer.
  set->mNumStates = std::max(set->mNumStates, static_cast<int>(layer.mEntries.size()));
  set->mLayers.push_back(std::move(layer));
}

const ButtonFamilyRow* FamilyOf(ButtonFamily family) {
  for (const ButtonFamilyRow& f : ButtonFamilies())
    if (f.family == family) return &f;
  return nullptr;
}

}  // namespace

void FillStyleSets(IStyleSetList& sets, const StyleBuildColours& readout) {
  const ColourSource colours{readout, ColorFromHexString("#9496A0")};
  for (const CaptionButtonRow& button : CaptionButtons()) {
    const ButtonFamilyRow* family = FamilyOf(button.family);
    IStyleSet* set = StyleSetAt(sets, button.set);
    if (!family || !set) continue;
    // The box must be appended before the caption, because layers are kept in drawing order and
    // the caption lies on top.
    AppendLayer(set, family->box, 2, colours);
    AppendLayer(set, family->caption, 2, colours, button.caption, button.textSize);
  }
  for (const LayerRow& row : LayerRows())
    AppendLayer(StyleSetAt(sets, row.set), row.entries, row.count, colours);
}
