#pragma once
// LayoutBuilder: turns layout rows into controls of the editor, in row order. For each row it
// makes the control of the row's role with its style set, rectangle, parameter or command and
// text, appends it to the editor (which owns it from then on), records its index where the
// row's index member says in the build target, adds it to the row's page list and gives it the
// row's tooltip. Views add the
// few controls a row cannot describe through Add, which does the same bookkeeping.
#include <span>

#include "editor/layout/LayoutRow.h"
#include "framework/graphics/IGraphicsStructs.h"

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

  // The controls are made for the target's owner; its unit and caption texts are those of the
  // settings at build time.
  LayoutBuilder(EditorBuildTarget& target, IGraphics* graphics);

  // Makes the controls of the rows in order; returns the index of the last one (-1 for none).
  int Build(std::span<const LayoutRow> rows);
  int Build(const LayoutRow& row);

  // Appends a control made by a view: tooltip (cut to kMaxTooltip characters) and page list
  // as for a row. Returns the control's index.
  int Add(IControl* control, const char* tooltip = nullptr, int pageList = kNoPage);

  // Style set id of the target; none for an id that its list does not hold.
  IStyleSet* Style(int id) const;
  // An editor image, loaded at its first use in this build and reused after.
  IImage Image(EditorImageId id);
  // Text template n of the target; the default style for any other n.
  IText Template(int n) const;
  // The text of a row's text field.
  const char* Text(const LayoutText& text) const;

  // The plug-in the controls report to.
  IPlugBase* Owner() const { return mTarget.owner; }
  EditorBuildTarget& Target() const { return mTarget; }
  IGraphics* Graphics() const { return mGraphics; }

 private:
  IControl* Make(const LayoutRow& row);

  struct LoadedImage {
    EditorImageId id = kNoImage;
    IImage image;
  };
  static constexpr int kMaxImages = 16;

  EditorBuildTarget& mTarget;
  IGraphics* mGraphics;
  LoadedImage mImages[kMaxImages];
  int mImageCount = 0;
};

// The rectangle of a row in the edge form the control constructors take.
IRECT EdgeRect(const LayoutRect& r);

}  // namespace kveditor
