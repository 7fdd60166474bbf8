#pragma once
// LayoutBuilder: turns layout rows into controls of the editor, in row order. For each row it
// makes the control of the row's role with its style set, rectangle, parameter or command and
// text, appends it to the editor (which owns it from then on), records its index in the row's
// plug-in member, adds it to the row's page list and gives it the row's tooltip. Views add the
// few controls a row cannot describe through Add, which does the same bookkeeping.
#include <span>

#include "editor/layout/LayoutRow.h"
#include "framework/graphics/IGraphicsStructs.h"
#include "plugin/ReadoutUnitTexts.h"

class IControl;
class IGraphics;
struct IStyleSet;

namespace kveditor {

class LayoutBuilder {
 public:
  // At most this many characters of a tooltip are kept.
  static constexpr int kMaxTooltip = 79;
  // The most characters a value box's text entry takes.
  static constexpr int kValueEntryLength = 8;
  // The corner radius of the colour pickers' swatches at GUI scale 1.0.
  static constexpr int kPickerCornerRadius = 2;

  // The unit and caption texts are taken from the plug-in's settings now, once per build.
  LayoutBuilder(Korvanelle* plug, IGraphics* graphics);

  // Makes the controls of the rows in order; returns the index of the last one (-1 for none).
  int Build(std::span<const LayoutRow> rows);
  int Build(const LayoutRow& row);

  // Appends a control made by a view: tooltip (cut to kMaxTooltip characters) and page list
  // as for a row. Returns the control's index.
  int Add(IControl* control, const char* tooltip = nullptr, int pageList = kNoPage);

  // Style set id of the plug-in; none for an id that its list does not hold.
  IStyleSet* Style(int id) const;
  // An editor image, loaded at its first use in this build and reused after.
  IImage Image(EditorImageId id);
  // Text template n of the plug-in (mTextTemplates); the default style for any other n.
  IText Template(int n) const;
  // The text of a row's text field.
  const char* Text(const LayoutText& text) const;

  Korvanelle* Plug() const { return mPlug; }
  IGraphics* Graphics() const { return mGraphics; }

 private:
  IControl* Make(const LayoutRow& row);

  struct LoadedImage {
    EditorImageId id = kNoImage;
    IImage image;
  };
  static constexpr int kMaxImages = 16;

  Korvanelle* mPlug;
  IGraphics* mGraphics;
  ReadoutUnitTexts mUnitTexts;
  LoadedImage mImages[kMaxImages];
  int mImageCount = 0;
};

// The rectangle of a row in the edge form the control constructors take.
IRECT EdgeRect(const LayoutRect& r);

}  // namespace kveditor
