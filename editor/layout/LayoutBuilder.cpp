/*
 * Each row passes through Build, which has Make construct the control and Add append it to the
 * editor, and then stores the resulting index through the row's index member. Make looks up the
 * style, image, text or template a row names in the build target, so the target's style sets and
 * texts have to be filled before the first row is built. Images loaded on the way stay in the
 * builder and are shared by later rows of the same build. A style, template or image id that has
 * no entry gives a null or default object.
 */
#include "editor/layout/LayoutBuilder.h"

#include <string>

#include "controls/buttons/IBitmapControlClick.h"
#include "controls/buttons/IBitmapControlExt.h"
#include "controls/buttons/IBitmapControlClickNew_SVG1.h"
#include "controls/buttons/IBitmapControl_SVG1.h"
#include "controls/buttons/IControlClick.h"
#include "controls/buttons/IParameterButton_SVG1.h"
#include "controls/buttons/IParameterButton_SVG1Stepped.h"
#include "controls/buttons/ISwitchControl_Ext.h"
#include "controls/buttons/ISwitchControl_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "controls/pickers/IColorPicker1.h"
#include "controls/pickers/IFileSelectorControl_SVG.h"
#include "editor/layout/ViewTextSizes.h"
#include "framework/graphics/IGraphics.h"

namespace kveditor {

namespace {

// Resource id, file and frame count of every editor image.
struct ImageFile {
  EditorImageId id;
  const char* file;
  // Passed on to the bitmap loader as the number of frames in the strip; a switch image needs one
  // frame per value.
  int frames;
};
// The only link from an image id to its file: an id added to EditorImageId without an entry here
// loads nothing. Ids must be unique, since the search stops at the first match.
constexpr ImageFile kImageFiles[] = {
    {kImageLogo, "resources/img/logo.png", 1},
    {kImageLayoutSwitch, "resources/img/full_compact_state.png", 2},
    {kImageTransportSync, "resources/img/trans_sync.png", 2},
    {kImageWriteAutomation, "resources/img/write.png", 2},
    {kImageMeterGraph, "resources/img/meter_graph.png", 2},
    {kImageSettings, "resources/img/settings.png", 2},
    {kImageSaveLog, "resources/img/save_log.png", 2},
    {kImageSaveRecord, "resources/img/save_rec.png", 2},
    {kImageReset, "resources/img/reset.png", 2},
    {kImagePlay, "resources/img/play.png", 2},
    {kImageReadoutLed, "resources/img/readoutLED.png", 4},
    {kImageGraphScroll, "resources/img/scroll.png", 2},
    {kImageBackground, "resources/img/bg.png", 1},
};

// Linear search, null when the table has no entry, as for kNoImage.
const ImageFile* ImageFileOf(EditorImageId id) {
  for (const ImageFile& f : kImageFiles) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

}  // namespace

IText LayoutBuilder::Template(int n) const {
  const auto& t = mTarget.textTemplates;
  // The sign is tested before the cast, because a negative n would turn into a huge unsigned
  // index.
  if (n < 0 || static_cast<std::size_t>(n) >= t.size()) return IText();
  return t[static_cast<std::size_t>(n)];
}

// Right and bottom are sums, not sizes: left 10, top 20, width 30, height 40 gives the edges 10,
// 20, 40, 60.
IRECT EdgeRect(const LayoutRect& r) {
  return IRECT(r.left, r.top, r.left + r.width, r.top + r.height);
}

LayoutBuilder::LayoutBuilder(EditorBuildTarget& target, IGraphics* graphics)
    : mTarget(target), mGraphics(graphics) {}

// The pointer refers to the set owned by the target's list, so controls given the same id share
// one style set. A row without a style gets null when its id lies outside the list.
IStyleSet* LayoutBuilder::Style(int id) const {
  if (!mTarget.styleSets) return nullptr;
  const auto& sets = *mTarget.styleSets;
  return id >= 0 && static_cast<std::size_t>(id) < sets.size()
             ? sets[static_cast<std::size_t>(id)].get()
             : nullptr;
}

// Searches the images this builder has already loaded before going to the graphics object. The
// editor's bitmap scale must be set before the first call, which the layout does before it creates
// the builder.
IImage LayoutBuilder::Image(EditorImageId id) {
  for (int i = 0; i < mImageCount; ++i) {
    if (mImages[i].id == id) return mImages[i].image;
  }
  const ImageFile* file = ImageFileOf(id);
  if (!file) return IImage();
  IImage image = mGraphics->LoadBitmapResource(file->id, file->file, file->frames, false);
  // The 13 table entries fit the 16 slots. With a full cache an image would still be returned, but
  // loaded again at each use.
  if (mImageCount < kMaxImages) mImages[mImageCount++] = LoadedImage{id, image};
  return image;
}

// Returns pointers without copying: kNoValue yields the target's own character buffer, and a
// literal row that gives no text yields null.
const char* LayoutBuilder::Text(const LayoutText& text) const {
  switch (text.source) {
    case TextSource::kLiteral: return text.literal;
    case TextSource::kNoValue: return mTarget.noValueText.data();
    case TextSource::kLoudnessUnit: return mTarget.unitTexts.loudnessUnit;
    case TextSource::kRangeUnit: return mTarget.unitTexts.rangeUnit;
    case TextSource::kPeakUnit: return mTarget.unitTexts.peakUnit;
    case TextSource::kRangeCaption: return mTarget.unitTexts.rangeCaption;
    case TextSource::kPeakCaption: return mTarget.unitTexts.peakCaption;
  }
  return nullptr;
}

// The index comes from the graphics object on appending, so the tooltip and page list steps can
// only follow it.
int LayoutBuilder::Add(IControl* control, const char* tooltip, int pageList) {
  const int idx = mGraphics->AppendControl(control);
  if (tooltip) {
    // A tooltip of 100 characters keeps its first 79; a shorter one is kept whole.
    if (IControl* c = mGraphics->GetControl(idx))
      c->mTooltip = std::string(tooltip).substr(0, kMaxTooltip);
  }
  // kNoPage is -1 and fails the first test, so such a control is appended but put on no list. The
  // lists hold indices, not pointers, and were emptied at the start of the full build.
  if (pageList >= 0 && static_cast<std::size_t>(pageList) < mTarget.pageLists.size())
    mTarget.pageLists[static_cast<std::size_t>(pageList)].push_back(idx);
  return idx;
}

// Only constructs: the new control belongs to nobody until Build hands it to Add. The rectangle
// stays in base space here, because the layout rescales all controls after the last view.
IControl* LayoutBuilder::Make(const LayoutRow& row) {
  IPlugBase* const plug = mTarget.owner;
  const IRECT rect = EdgeRect(row.rect);
  IStyleSet* style = Style(row.style);
  // The size the view draws the style's texts at; 0: the style's own.
  const int textSize = ViewTextSizeOf(row.pageList, row.style);
  switch (row.role) {
    case Role::kText: return new ITextControl_SVG1(plug, rect, style, Text(row.text), textSize);
    case Role::kPanel: return new IBitmapControl_SVG1(plug, rect, style);
    case Role::kClickArea: return new IControlClick(plug, rect, row.paramOrCommand);
    case Role::kPushButton:
      return new IBitmapControlClickNew_SVG1(plug, rect, style, row.paramOrCommand, IChannelBlend(),
                                             textSize);
    case Role::kValueBox: return new IParameterButton_SVG1(plug, rect, row.paramOrCommand, style);
    case Role::kSteppedValueBox:
      return new IParameterButton_SVG1Stepped(plug, rect, row.paramOrCommand, style);
    case Role::kSwitch:
      return new ISwitchControl_SVG1(plug, rect, row.paramOrCommand, style, IChannelBlend(),
                                     textSize);
    case Role::kBarMeter: return new IMeterControl(plug, rect, row.paramOrCommand, 0);
    case Role::kRangeBar: return new IDynaMeterControl(plug, rect, 0);
    case Role::kMeterScale: return new IMeterScaleControl(plug, rect, 0);
    // The image roles pass only left and top, so the width and height in their rows have no
    // effect.
    case Role::kImage: {
      const IImage image = Image(row.image);
      return new IBitmapControlExt(plug, row.rect.left, row.rect.top, &image, 0);
    }
    case Role::kImageSwitch: {
      const IImage image = Image(row.image);
      return new ISwitchControl_Ext(plug, row.rect.left, row.rect.top, row.paramOrCommand,
                                    &image, 0);
    }
    case Role::kLayoutSwitch: {
      const IImage image = Image(row.image);
      return new ISwitchControl_Layout(plug, row.rect.left, row.rect.top, row.paramOrCommand,
                                       &image, 0);
    }
    case Role::kImageButton: {
      const IImage image = Image(row.image);
      return new IBitmapControlClick(plug, row.rect.left, row.rect.top, &image,
                                     row.paramOrCommand, 0);
    }
    // The graph receives the target's horizontal scale at build time, both history lists and the
    // mutex that guards reading them.
    case Role::kHistoryGraph:
      return new IGraphControl(plug, rect, row.paramOrCommand, mTarget.scale.scaleX, 0,
                               mTarget.history, mTarget.storedHistory, mTarget.lock);
    case Role::kMenu: return new IMyPopupMenu_SVG1(plug, rect, row.paramOrCommand, style, textSize);
    case Role::kColorPicker:
      // A row that names no templates uses 0 for the hex entry and 1 for the caption.
      return new IColorPicker1(plug, rect, row.paramOrCommand, Template(row.entryTemplate),
                               Template(row.captionTemplate), Text(row.text), 1,
                               kPickerCornerRadius);
    case Role::kFileButton:
      // The dialog starts in the product's settings folder (the desktop when there is none);
      // nothing is sent before it.
      return new IFileSelectorControl_SVG(plug, rect, row.paramOrCommand, -1, style,
                                          row.fileAction, mTarget.productFolder,
                                          row.fileType);
  }
  return nullptr;
}

// The control is configured before it is appended, and its index is stored last, once Add has
// returned it.
int LayoutBuilder::Build(const LayoutRow& row) {
  IControl* control = Make(row);
  // A value box takes typed values of up to eight characters.
  if (control && (row.role == Role::kValueBox || row.role == Role::kSteppedValueBox)) {
    control->mPromptDisabled = false;
    control->mMaxEntryLength = kValueEntryLength;
  }
  const int idx = Add(control, row.tooltip, row.pageList);
  if (row.index) {
    // Two null tests are needed: a row may have no index member, and a member such as GraphIdx
    // returns the target's own pointer, which may be unset.
    if (int* member = row.index(mTarget)) *member = idx;
  }
  return idx;
}

// An index member in the row is the way to keep any index but the last, which is all this returns.
int LayoutBuilder::Build(std::span<const LayoutRow> rows) {
  int last = -1;
  for (const LayoutRow& row : rows) last = Build(row);
  return last;
}

}  // namespace kveditor
