// The looks of the editor's vector-drawn controls, by style-set number. Sets without a row get
// no layers (no control uses them).
#include "editor/styles/StyleRows.h"

namespace kvstyles {
namespace {

// Colours (alpha, red, green, blue).
constexpr ColourSpec kTab = From(ColourFrom::kTab);  // "#9496A0"
// Box fill and also the caption colour of a tab in state 1: there the tab takes kTab as its fill,
// so the two colours swap places.
constexpr ColourSpec kDark = Fixed(255, 19, 19, 19);
// Frame of the dark boxes, but also the whole fill of a toggle in state 1, so a change here shows
// in both.
constexpr ColourSpec kEdgeGrey = Fixed(255, 63, 68, 73);
constexpr ColourSpec kDimText = Fixed(255, 126, 129, 132);
// Partner of kDimText: toggles and the check box go from the dim text in state 0 to this one in
// state 1.
constexpr ColourSpec kLightText = Fixed(255, 208, 209, 211);
constexpr ColourSpec kKeyText = Fixed(255, 194, 195, 196);
// kKeyText at alpha 128 of 255, about half opaque, for the captions of keys in state 0.
constexpr ColourSpec kKeyTextDim = Fixed(128, 194, 195, 196);
constexpr ColourSpec kKeyEdge = Fixed(255, 11, 11, 11);
// No colour parameter reaches this frame colour, since ApplyReadoutColors changes only fills and
// texts.
constexpr ColourSpec kCellEdge = Fixed(255, 18, 18, 18);
// Alpha 191 of 255 makes the shadow about 75 % opaque.
constexpr ColourSpec kShadow = Fixed(191, 20, 20, 20);
// A starting colour only: the sets using it are the readouts' values, alert counts and range
// levels, which ApplyReadoutColors overwrites with the kColor_Text_ parameters.
constexpr ColourSpec kWhite = Fixed(255, 255, 255, 255);
constexpr ColourSpec kBlack = Fixed(255, 0, 0, 0);
// Alpha 0 leaves the inside see-through, so only a frame can show. State 0 of kStyleDialogFrame
// has no frame either and is therefore invisible.
constexpr ColourSpec kClear = Fixed(0, 0, 0, 0);
// At build time all readout captions, units and second values share this one colour;
// ApplyReadoutColors then gives each readout its own, such as kColor_Label_ILc.
constexpr ColourSpec kLabel = From(ColourFrom::kReadoutLabel);

// Shapes shared by several sets.
constexpr ShapeRow kDarkBox = Framed(RR(kDark, 1), kEdgeGrey, 1);
// State 1 of the value boxes, the same box without its frame. This second entry gives those sets
// two states although their text layer has one entry.
constexpr ShapeRow kDarkBoxPlain = RR(kDark, 1);
constexpr ShapeRow kKeyBox = Framed(RR(Fixed(255, 50, 51, 52), 2), kKeyEdge, 1);
// Half-opaque fill inside a fully opaque frame. Push keys use it for state 0 and kKeyBox for state
// 1; kStyleGraphMenu has the two the other way round.
constexpr ShapeRow kKeyBoxDim = Framed(RR(Fixed(128, 50, 50, 50), 2), kKeyEdge, 1);
// The fill is a starting colour that ApplyReadoutColors replaces for each cell. Radius, frame and
// shadow stay as written here for all six.
constexpr ShapeRow kReadoutCell =
    Shadowed(Framed(RR(Fixed(255, 168, 173, 177), 5), kCellEdge, 1), kShadow, 1, 2);

// Takes a colour source, not a colour, because the fill is known only when the sets are filled.
// For example, kValueBackgroundML becomes mValueBackground[2], which BuildControlStyles reads from
// kColor_BGI_ILc + 8.
constexpr ShapeRow ValueBackground(ColourFrom colour) {
  return Framed(RR(From(colour), 3), kCellEdge, 2);
}

// clang-format off
constexpr ButtonFamilyRow kFamilies[] = {
    {ButtonFamily::kTab,
     {Framed(RR(kDark, 1), kTab, 1), RR(kTab, 1)},
     {Text(kTab, 18, kNormal, kCentre), Text(kDark, 18, kNormal, kCentre)}},
    {ButtonFamily::kToggle,
     {kDarkBox, RR(kEdgeGrey, 1)},
     {Text(kDimText, 0, kNormal, kCentre), Text(kLightText, 0, kNormal, kCentre)}},
    {ButtonFamily::kRaisedKey,
     {Framed(RR(Fixed(255, 25, 25, 25), 2), kKeyEdge, 1),
      Shadowed(Framed(RR(Fixed(255, 63, 64, 56), 2), kKeyEdge, 1), kShadow, 1, 2)},
     {Text(kKeyTextDim, 0, kBold, kCentre), Text(kKeyText, 0, kBold, kCentre)}},
    {ButtonFamily::kPushKey,
     {kKeyBoxDim, kKeyBox},
     {Text(kKeyTextDim, 0, kNormal, kCentre), Text(kKeyText, 0, kNormal, kCentre)}},
};

// Each row becomes two layers, with colours and font style from its family. Every family but kTab
// has text size 0, so the size here must be above 0. A family without a row in kFamilies would
// leave the button without layers. A view can still draw the text smaller: "Alerts 1" is 18 here,
// but ViewTextSizeOf returns 17 for it under kNoPage.
constexpr CaptionButtonRow kCaptionButtons[] = {
    // set-up page tabs
    {kStyleTabMain1, ButtonFamily::kTab, "Main 1", 18},
    {kStyleTabMain2, ButtonFamily::kTab, "Main 2", 18},
    {kStyleTabAlerts1, ButtonFamily::kTab, "Alerts 1", 18},
    {kStyleTabAlerts2, ButtonFamily::kTab, "Alerts 2", 18},
    {kStyleTabGUI1, ButtonFamily::kTab, "GUI1", 18},
    {kStyleTabGUI2, ButtonFamily::kTab, "GUI2", 18},
    {kStyleTabMisc, ButtonFamily::kTab, "Misc", 18},
    // graph curve toggles
    {kStyleGraphILToggle, ButtonFamily::kToggle, "IL", 18},
    {kStyleGraphSLToggle, ButtonFamily::kToggle, "SL", 18},
    {kStyleGraphMLToggle, ButtonFamily::kToggle, "ML", 18},
    {kStyleGraphLRAToggle, ButtonFamily::kToggle, "LRA", 14},
    {kStyleGraphPLRToggle, ButtonFamily::kToggle, "PLR", 14},
    {kStyleGraphPSRToggle, ButtonFamily::kToggle, "PSR", 14},
    {kStyleGraphAlertLMToggle, ButtonFamily::kToggle, "AlLM", 11},
    {kStyleGraphAlertPKToggle, ButtonFamily::kToggle, "AlPK", 11},
    {kStyleGraphAlertLRToggle, ButtonFamily::kToggle, "AlLR", 11},
    {kStyleGraphTargetToggle, ButtonFamily::kToggle, "LMTg", 11},
    {kStyleGraphDialogToggle, ButtonFamily::kToggle, "DIPr", 11},
    {kStyleGraphMemToggle, ButtonFamily::kToggle, "Mem", 14},
    // readout colour scheme buttons
    {kStyleReadoutColorsLoad, ButtonFamily::kToggle, "Load", 18},
    {kStyleReadoutColorsSave, ButtonFamily::kToggle, "Save", 18},
    {kStyleReadoutColorsDefault, ButtonFamily::kToggle, "Default", 18},
    // meter colour scheme buttons
    {kStyleMeterColorsLoad, ButtonFamily::kToggle, "Load", 12},
    {kStyleMeterColorsSave, ButtonFamily::kToggle, "Save", 12},
    {kStyleMeterColorsDefault, ButtonFamily::kToggle, "Default", 12},
    // loudness match buttons and the limiter switch
    {kStyleMatchILButton, ButtonFamily::kRaisedKey, "IL", 14},
    {kStyleMatchSLButton, ButtonFamily::kRaisedKey, "SL", 14},
    {kStyleMatchMLButton, ButtonFamily::kRaisedKey, "ML", 14},
    {kStyleLimiterButton, ButtonFamily::kRaisedKey, "LIM", 12},
    // graph marker and memory buttons
    {kStyleMarkerSetButton, ButtonFamily::kPushKey, "Set", 14},
    {kStyleMarkerClearButton, ButtonFamily::kPushKey, "Clear", 14},
    {kStyleMemoryStoreButton, ButtonFamily::kPushKey, "Store", 14},
    {kStyleMemoryClearButton, ButtonFamily::kPushKey, "Clear", 14},
};

// Rows of the same set become its layers in the order they stand, so swapping them changes both
// the drawing order and which layer counts as last. kStyleValueBox, for example, gets a box layer
// with two entries and then a text layer with one. Menus without a box still carry an Empty() row,
// which keeps their text in the second layer like the others. A readout set given another row at
// its end would take its colour there instead, because ApplyReadoutColors mostly addresses the
// last layer.
constexpr LayerRow kLayers[] = {
    // Check box of the export columns: the same box in both states, only the mark changes.
    Layer(kStyleCheckBox, kDarkBox),
    Layer(kStyleCheckBox, Text(kDimText, 18, kNormal, kCentre, " "), Text(kLightText, 18, kNormal, kCentre, "X")),

    // Value boxes and menus: the control draws entry 0 of each layer, then its value text in
    // the style of the last layer.
    Layer(kStyleValueBox, kDarkBox, kDarkBoxPlain),
    Layer(kStyleValueBox, Text(kLightText, 18, kNormal, kCentre)),
    Layer(kStyleSmallValueBox, kDarkBox, kDarkBoxPlain),
    Layer(kStyleSmallValueBox, Text(kLightText, 12, kNormal, kCentre)),
    Layer(kStyleGraphMenu, kKeyBox, kKeyBoxDim),
    Layer(kStyleGraphMenu, Text(kKeyText, 18, kNormal, kCentre)),
    Layer(kStyleGUIScaleMenu, Empty()),
    Layer(kStyleGUIScaleMenu, Text(kLightText, 15, kNormal, kCentre)),
    Layer(kStylePresetMenu, Empty()),
    Layer(kStylePresetMenu, Text(kLightText, 14, kBold, kCentre)),
    Layer(kStylePreGainValue, Empty()),
    Layer(kStylePreGainValue, Text(kLightText, 18, kNormal, kCentre)),
    Layer(kStyleStripValue, Empty()),
    Layer(kStyleStripValue, Text(kLightText, 14, kNormal, kCentre)),

    // Panels.
    Layer(kStyleReadoutPanel, Shadowed(Framed(RR(Fixed(255, 39, 39, 39), 2), Fixed(128, 13, 13, 13), 1), kShadow, 1, 2)),
    Layer(kStyleILCell, kReadoutCell),
    Layer(kStyleSLCell, kReadoutCell),
    Layer(kStyleMLCell, kReadoutCell),
    Layer(kStyleTimeCell, kReadoutCell),
    Layer(kStyleRangeCell, kReadoutCell),
    Layer(kStylePeakCell, kReadoutCell),
    Layer(kStyleILValueBackground, ValueBackground(ColourFrom::kValueBackgroundIL)),
    Layer(kStyleSLValueBackground, ValueBackground(ColourFrom::kValueBackgroundSL)),
    Layer(kStyleMLValueBackground, ValueBackground(ColourFrom::kValueBackgroundML)),
    Layer(kStyleTimeValueBackground, ValueBackground(ColourFrom::kValueBackgroundTime)),
    Layer(kStyleRangeValueBackground, ValueBackground(ColourFrom::kValueBackgroundRange)),
    Layer(kStylePeakValueBackground, ValueBackground(ColourFrom::kValueBackgroundPeak)),
    Layer(kStyleDialogFrame, RR(kClear, 3), Framed(RR(kClear, 3), Fixed(192, 255, 128, 255), 3)),
    Layer(kStyleSetupPagePanel, RR(kTab, 1)),
    Layer(kStyleViewOutline, Framed(RR(kClear, 3), kEdgeGrey, 2)),
    Layer(kStyleSpareReadoutPanel, Framed(RR(From(ColourFrom::kReadoutSpare), 3), kCellEdge, 2)),

    // Text styles: the control draws its own text in this style.
    Layer(kStyleILValue, Text(kWhite, 26, kBold, kRight)),
    Layer(kStyleSLValue, Text(kWhite, 26, kBold, kRight)),
    Layer(kStyleMLValue, Text(kWhite, 26, kBold, kRight)),
    Layer(kStyleRangeValue, Text(kWhite, 26, kBold, kRight)),
    Layer(kStylePeakValue, Text(kWhite, 26, kBold, kRight)),
    Layer(kStyleTimeValue, Text(kWhite, 22, kNormal, kRight)),
    Layer(kStyleILCaption, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleSLCaption, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleMLCaption, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleTimeCaption, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleRangeCaption, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStylePeakCaption, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleILUnit, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleSLUnit, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleMLUnit, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleTimeFormat, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleRangeUnit, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStylePeakUnit, Text(kLabel, 16, kBold, kLeft)),
    Layer(kStyleILSLSecondValue, Text(kLabel, 16, kNormal, kRight)),
    Layer(kStyleMLSecondValue, Text(kLabel, 16, kNormal, kRight)),
    Layer(kStyleRangeSecondValue, Text(kLabel, 16, kNormal, kRight)),
    Layer(kStylePeakSecondValue, Text(kLabel, 16, kNormal, kRight)),
    Layer(kStyleILAlertCount, Text(kWhite, 10, kNormal, kRight)),
    Layer(kStyleSLAlertCount, Text(kWhite, 10, kNormal, kRight)),
    Layer(kStylePeakAlertCount, Text(kWhite, 10, kNormal, kRight)),
    Layer(kStyleRangeLowLevel, Text(kWhite, 10, kNormal, kRight)),
    Layer(kStyleRangeHighLevel, Text(kWhite, 10, kNormal, kRight)),
    Layer(kStyleStripCaption, Text(kDimText, 12, kBold, kLeft)),
    Layer(kStyleToolBarCaption, Text(kDimText, 12, kBold, kLeft)),
    Layer(kStyleTargetUnit, Text(kDimText, 10, kBold, kLeft)),
    Layer(kStyleCeilingUnit, Text(kDimText, 10, kBold, kLeft)),
    Layer(kStylePageSectionCaption, Text(kBlack, 18, kBold, kLeft)),
    Layer(kStylePageLabelCentred, Text(kBlack, 12, kBold, kCentre)),
    Layer(kStylePageLabelLeft, Text(kBlack, 12, kBold, kLeft)),
    Layer(kStylePageLabelSmall, Text(kBlack, 11, kBold, kCentre)),
    Layer(kStylePageLabelRight, Text(kBlack, 12, kBold, kRight)),
};
// clang-format on

template <class T, std::size_t N>
constexpr Table<T> TableOf(const T (&rows)[N]) {
  // N is deduced from the array, so rows can be added without updating a count. The table holds
  // only a pointer, which stays valid because the arrays live as long as the program.
  return {rows, N};
}

}  // namespace

// Each call returns a small view of the same rows, not a copy of them. FamilyOf depends on this:
// the row pointer it returns outlives the temporary Table it searched.
Table<ButtonFamilyRow> ButtonFamilies() { return TableOf(kFamilies); }
Table<CaptionButtonRow> CaptionButtons() { return TableOf(kCaptionButtons); }
Table<LayerRow> LayerRows() { return TableOf(kLayers); }

}  // namespace kvstyles
