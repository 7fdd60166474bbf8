// The looks of the editor's vector-drawn controls, by style-set number. Sets without a row get
// no layers (no control uses them).
#include "editor/styles/StyleRows.h"

namespace kvstyles {
namespace {

// Colours (alpha, red, green, blue).
constexpr ColourSpec kTab = From(ColourFrom::kTab);  // "#9496A0"
constexpr ColourSpec kDark = Fixed(255, 19, 19, 19);
constexpr ColourSpec kEdgeGrey = Fixed(255, 63, 68, 73);
constexpr ColourSpec kDimText = Fixed(255, 126, 129, 132);
constexpr ColourSpec kLightText = Fixed(255, 208, 209, 211);
constexpr ColourSpec kKeyText = Fixed(255, 194, 195, 196);
constexpr ColourSpec kKeyTextDim = Fixed(128, 194, 195, 196);
constexpr ColourSpec kKeyEdge = Fixed(255, 11, 11, 11);
constexpr ColourSpec kCellEdge = Fixed(255, 18, 18, 18);
constexpr ColourSpec kShadow = Fixed(191, 20, 20, 20);
constexpr ColourSpec kWhite = Fixed(255, 255, 255, 255);
constexpr ColourSpec kBlack = Fixed(255, 0, 0, 0);
constexpr ColourSpec kClear = Fixed(0, 0, 0, 0);
constexpr ColourSpec kLabel = From(ColourFrom::kReadoutLabel);

// Shapes shared by several sets.
constexpr ShapeRow kDarkBox = Framed(RR(kDark, 1), kEdgeGrey, 1);
constexpr ShapeRow kDarkBoxPlain = RR(kDark, 1);
constexpr ShapeRow kKeyBox = Framed(RR(Fixed(255, 50, 51, 52), 2), kKeyEdge, 1);
constexpr ShapeRow kKeyBoxDim = Framed(RR(Fixed(128, 50, 50, 50), 2), kKeyEdge, 1);
constexpr ShapeRow kReadoutCell = Shadowed(Framed(RR(Fixed(255, 168, 173, 177), 5), kCellEdge, 1), kShadow, 1, 2);

constexpr ShapeRow ValueBackground(ColourFrom colour) {
  return Framed(RR(From(colour), 3), kCellEdge, 2);
}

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

constexpr CaptionButtonRow kCaptionButtons[] = {
    // set-up page tabs
    {36, ButtonFamily::kTab, "Main 1", 18},
    {37, ButtonFamily::kTab, "Main 2", 18},
    {38, ButtonFamily::kTab, "Alerts 1", 18},
    {39, ButtonFamily::kTab, "Alerts 2", 18},
    {40, ButtonFamily::kTab, "GUI1", 18},
    {41, ButtonFamily::kTab, "GUI2", 18},
    {107, ButtonFamily::kTab, "Misc", 18},
    // graph curve toggles
    {29, ButtonFamily::kToggle, "IL", 18},
    {30, ButtonFamily::kToggle, "SL", 18},
    {31, ButtonFamily::kToggle, "ML", 18},
    {32, ButtonFamily::kToggle, "LRA", 14},
    {101, ButtonFamily::kToggle, "PLR", 14},
    {102, ButtonFamily::kToggle, "PSR", 14},
    {58, ButtonFamily::kToggle, "AlLM", 11},
    {59, ButtonFamily::kToggle, "AlPK", 11},
    {61, ButtonFamily::kToggle, "AlLR", 11},
    {60, ButtonFamily::kToggle, "LMTg", 11},
    {106, ButtonFamily::kToggle, "DIPr", 11},
    {67, ButtonFamily::kToggle, "Mem", 14},
    // readout colour scheme buttons
    {53, ButtonFamily::kToggle, "Load", 18},
    {54, ButtonFamily::kToggle, "Save", 18},
    {55, ButtonFamily::kToggle, "Default", 18},
    // meter colour scheme buttons
    {98, ButtonFamily::kToggle, "Load", 12},
    {99, ButtonFamily::kToggle, "Save", 12},
    {100, ButtonFamily::kToggle, "Default", 12},
    // loudness match buttons and the limiter switch
    {24, ButtonFamily::kRaisedKey, "IL", 14},
    {25, ButtonFamily::kRaisedKey, "SL", 14},
    {26, ButtonFamily::kRaisedKey, "ML", 14},
    {27, ButtonFamily::kRaisedKey, "LIM", 12},
    // graph marker and memory buttons
    {62, ButtonFamily::kPushKey, "Set", 14},
    {63, ButtonFamily::kPushKey, "Clear", 14},
    {65, ButtonFamily::kPushKey, "Store", 14},
    {66, ButtonFamily::kPushKey, "Clear", 14},
};

constexpr LayerRow kLayers[] = {
    // Check box of the export columns: the same box in both states, only the mark changes.
    Layer(64, kDarkBox),
    Layer(64, Text(kDimText, 18, kNormal, kCentre, " "), Text(kLightText, 18, kNormal, kCentre, "X")),

    // Value boxes and menus: the control draws entry 0 of each layer, then its value text in
    // the style of the last layer.
    Layer(42, kDarkBox, kDarkBoxPlain),
    Layer(42, Text(kLightText, 18, kNormal, kCentre)),
    Layer(45, kDarkBox, kDarkBoxPlain),
    Layer(45, Text(kLightText, 12, kNormal, kCentre)),
    Layer(44, kKeyBox, kKeyBoxDim),
    Layer(44, Text(kKeyText, 18, kNormal, kCentre)),
    Layer(0, Empty()),
    Layer(0, Text(kLightText, 15, kNormal, kCentre)),
    Layer(1, Empty()),
    Layer(1, Text(kLightText, 14, kBold, kCentre)),
    Layer(69, Empty()),
    Layer(69, Text(kLightText, 18, kNormal, kCentre)),
    Layer(70, Empty()),
    Layer(70, Text(kLightText, 14, kNormal, kCentre)),

    // Panels.
    Layer(21, Shadowed(Framed(RR(Fixed(255, 39, 39, 39), 2), Fixed(128, 13, 13, 13), 1), kShadow, 1, 2)),
    Layer(10, kReadoutCell),  // IL cell
    Layer(12, kReadoutCell),  // SL cell
    Layer(14, kReadoutCell),  // ML cell
    Layer(20, kReadoutCell),  // time cell
    Layer(16, kReadoutCell),  // range cell
    Layer(18, kReadoutCell),  // peak cell
    Layer(92, ValueBackground(ColourFrom::kValueBackgroundIL)),
    Layer(93, ValueBackground(ColourFrom::kValueBackgroundSL)),
    Layer(94, ValueBackground(ColourFrom::kValueBackgroundML)),
    Layer(95, ValueBackground(ColourFrom::kValueBackgroundTime)),
    Layer(96, ValueBackground(ColourFrom::kValueBackgroundRange)),
    Layer(97, ValueBackground(ColourFrom::kValueBackgroundPeak)),
    Layer(105, RR(kClear, 3), Framed(RR(kClear, 3), Fixed(192, 255, 128, 255), 3)),  // dialogue frame
    Layer(34, RR(kTab, 1)),                                                        // set-up page
    Layer(35, Framed(RR(kClear, 3), kEdgeGrey, 2)),                                // view outline
    Layer(4, Framed(RR(From(ColourFrom::kReadoutSpare), 3), kCellEdge, 2)),

    // Text styles: the control draws its own text in this style.
    Layer(9, Text(kWhite, 26, kBold, kRight)),   // IL value
    Layer(11, Text(kWhite, 26, kBold, kRight)),  // SL value
    Layer(13, Text(kWhite, 26, kBold, kRight)),  // ML value
    Layer(15, Text(kWhite, 26, kBold, kRight)),  // range value
    Layer(17, Text(kWhite, 26, kBold, kRight)),  // peak value
    Layer(19, Text(kWhite, 22, kNormal, kRight)),  // time value
    Layer(86, Text(kLabel, 16, kBold, kLeft)),  // captions: IL, SL, ML, time, range, peak
    Layer(87, Text(kLabel, 16, kBold, kLeft)),
    Layer(88, Text(kLabel, 16, kBold, kLeft)),
    Layer(89, Text(kLabel, 16, kBold, kLeft)),
    Layer(90, Text(kLabel, 16, kBold, kLeft)),
    Layer(91, Text(kLabel, 16, kBold, kLeft)),
    Layer(80, Text(kLabel, 16, kBold, kLeft)),  // units: IL, SL, ML, time format, range, peak
    Layer(81, Text(kLabel, 16, kBold, kLeft)),
    Layer(82, Text(kLabel, 16, kBold, kLeft)),
    Layer(83, Text(kLabel, 16, kBold, kLeft)),
    Layer(84, Text(kLabel, 16, kBold, kLeft)),
    Layer(85, Text(kLabel, 16, kBold, kLeft)),
    Layer(71, Text(kLabel, 16, kNormal, kRight)),  // second value lines
    Layer(72, Text(kLabel, 16, kNormal, kRight)),
    Layer(73, Text(kLabel, 16, kNormal, kRight)),
    Layer(74, Text(kLabel, 16, kNormal, kRight)),
    Layer(75, Text(kWhite, 10, kNormal, kRight)),  // alert counts and range levels
    Layer(76, Text(kWhite, 10, kNormal, kRight)),
    Layer(77, Text(kWhite, 10, kNormal, kRight)),
    Layer(78, Text(kWhite, 10, kNormal, kRight)),
    Layer(79, Text(kWhite, 10, kNormal, kRight)),
    Layer(22, Text(kDimText, 12, kBold, kLeft)),  // section captions of the match, limiter, graph
    Layer(51, Text(kDimText, 12, kBold, kLeft)),  // tool bar captions
    Layer(23, Text(kDimText, 10, kBold, kLeft)),  // small unit captions
    Layer(108, Text(kDimText, 10, kBold, kLeft)),
    Layer(46, Text(kBlack, 18, kBold, kLeft)),    // set-up pages: section captions
    Layer(47, Text(kBlack, 12, kBold, kCentre)),  // labels, centred
    Layer(48, Text(kBlack, 12, kBold, kLeft)),    // labels, left-aligned
    Layer(49, Text(kBlack, 11, kBold, kCentre)),  // small labels
    Layer(50, Text(kBlack, 12, kBold, kRight)),   // labels, right-aligned
};

template <class T, std::size_t N>
constexpr Table<T> TableOf(const T (&rows)[N]) {
  return {rows, N};
}

}  // namespace

Table<ButtonFamilyRow> ButtonFamilies() { return TableOf(kFamilies); }
Table<CaptionButtonRow> CaptionButtons() { return TableOf(kCaptionButtons); }
Table<LayerRow> LayerRows() { return TableOf(kLayers); }

}  // namespace kvstyles
