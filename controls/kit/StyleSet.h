#pragma once
// The style records of the vector-drawn controls. A style set (IStyleSet) is a stack of layers
// drawn one over another, the first lowest; a layer (IStyleLayer) holds one entry per control
// state; an entry (IShapeStyle) is one primitive: an empty slot, a rectangle, a rounded
// rectangle or a text, with its colours, outline, drop shadow, text block and the GUI scale last
// applied to it.
//
// Sizes in an entry are base pixels (GUI scale 1.0); ScaleStyleSet stores the scaled text size
// and rectangles once per rescale, and the drawing scales radius, outline and shadow offsets as
// it draws. The plug-in owns the sets; controls hold them by plain pointer and never free them.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsStructs.h"

// What an entry draws; any other value draws nothing.
enum EShapeType : int {
  kShapeEmpty = 0,             // nothing: the entry only keeps a state slot
  kShapeRect = 3,              // filled rectangle over the control rectangle
  kShapeRoundFrame = 4,        // rounded outline only
  kShapeRoundRect = 5,         // filled rounded rectangle over the control rectangle
  kShapeText = 9,              // text in the control rectangle
  kShapeRoundRectAtRect = 10,  // rounded rectangle at the entry's own scaled rectangle
  kShapeTextAtRect = 11,       // text at the entry's own text rectangle, from the control's corner
};

struct IShapeStyle {
  // Vertical placements of a text (mTextVAlign); any other value uses the whole rectangle.
  enum { kVAlignTop = 0, kVAlignCentre = 1, kVAlignBottom = 2 };

  bool mEnabled = true;
  int mKind = kShapeEmpty;
  IColor mFillColor = ColorBlack;  // fill; for a text entry the text colour
  int mCornerRadius = 0;
  bool mFrameOn = false;
  IColor mFrameColor = ColorBlack;
  int mFrameWidth = 0;
  bool mShadowOn = false;
  bool mShadowBlur = false;  // blurs the shadow's edges
  IColor mShadowColor = ColorBlack;
  int mShadowDx = 0;
  int mShadowDy = 0;
  std::string mText;
  const char* mFontFace = nullptr;  // not owned
  int mBaseTextSize = 0;
  int mFontStyle = IText::kStyleNormal;
  int mTextVAlign = kVAlignTop;
  int mTextAlign = 0;  // as given to AddTextStyle, even when it is no alignment
  int mTextQuality = 0;
  // What the drawing hands to the editor's text drawing; its size is the scaled size and its
  // cached font belongs to the editor's font cache.
  IText mTextStyle;
  double mScaleX = 1.0;
  double mScaleY = 1.0;
  IRECT mBaseRect;
  IRECT mRect;
  IRECT mBaseTextRect;
  IRECT mTextRect;
  bool mNoMargin = false;  // the drawing surface is the control rectangle alone
};

struct IStyleLayer {
  std::vector<IShapeStyle> mEntries;  // one per control state, index = state
  bool mVisible = true;
};

struct IStyleSet {
  std::vector<IStyleLayer> mLayers;  // drawn in order, the first lowest
  bool mScalable = true;             // ScaleStyleSet leaves the set alone when false
  int mNumStates = 0;                // the size of the largest layer, kept by the set's builder
};

// The plug-in's style sets, by style-set number.
using IStyleSetList = std::vector<std::unique_ptr<IStyleSet>>;

// Style set k of the list, or null when the list is shorter.
IStyleSet* StyleSetAt(const IStyleSetList& sets, int k);

// The primitives: each appends one entry to the layer's list and returns its index there.
int AddRectStyle(std::vector<IShapeStyle>& entries, const IColor& fill, bool frameOn,
                 const IColor& frame, int frameWidth, bool shadowOn, const IColor& shadow,
                 int shadowDx, int shadowDy);
// As AddRectStyle, with a corner radius; a frame that is off stores width 0 and a shadow that is
// off stores no offset.
int AddRoundRectStyle(std::vector<IShapeStyle>& entries, const IColor& fill, int cornerRadius,
                      bool frameOn, const IColor& frame, int frameWidth, bool shadowOn,
                      const IColor& shadow, int shadowDx, int shadowDy);
// text and face may be null (an empty text; "Verdana"). The face pointer is kept, not copied.
int AddTextStyle(std::vector<IShapeStyle>& entries, const char* text, const char* face,
                 const IColor& colour, int size, int fontStyle, int align, int vAlign, int quality);
int AddEmptyStyle(std::vector<IShapeStyle>& entries);

// Applies the GUI scale (sx, sy) to every entry of a scalable set: scale factors, text size (by
// sy alone, truncated), no cached font, and the scaled rectangles (truncated toward zero).
void ScaleStyleSet(IStyleSet* set, double sx, double sy);

// Frees everything the set owns; the set itself stays, with no layers.
void DestroyStyleSet(IStyleSet* set);
// Deletes every set of the list and empties it.
void DeleteStyleSets(IStyleSetList& sets);
