// The colour-scheme commands of the set-up pages: load and save a scheme file through the file
// selectors, and the default colours of each block; and the plug-in's scheme file operations.
// Loaded or default colours are pushed into their parameters, so that the colour pickers, the
// host and the parameters agree, then the display is refreshed.
#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "plugin/ColorSchemeFile.h"
#include "plugin/Korvanelle.h"
#include "meter/ParameterTable.h"

namespace {

// The colour parameters of the scheme files, in file order.
constexpr int kLmSchemeColors[] = {kColor_MeterPeakLED_lmc, kColor_MeterSplit1_lmc,
                                   kColor_MeterSplit2_lmc,  kColor_MeterSplit3_lmc,
                                   kColor_MeterSplit4_lmc,  kColor_MeterSplit5_lmc};
constexpr int kPkSchemeColors[] = {kColor_MeterPeakLED_pkc, kColor_MeterSplit1_pkc,
                                   kColor_MeterSplit2_pkc,  kColor_MeterSplit3_pkc,
                                   kColor_MeterSplit4_pkc,  kColor_MeterSplit5_pkc};
// The readouts: the three shared colours, then each readout's text, background, label and
// inner background colours (not the parameters' order).
constexpr int kReadoutSchemeColors[] = {
    kColor_RVC11,       kColor_BG_Readoutc, kColor_RVC13,
    kColor_Text_ILc,    kColor_BG_ILc,      kColor_Label_ILc,    kColor_BGI_ILc,
    kColor_Text_SLc,    kColor_BG_SLc,      kColor_Label_SLc,    kColor_BGI_SLc,
    kColor_Text_MLc,    kColor_BG_MLc,      kColor_Label_MLc,    kColor_BGI_MLc,
    kColor_Text_Timec,  kColor_BG_Timec,    kColor_Label_Timec,  kColor_BGI_Timec,
    kColor_Text_Rangec, kColor_BG_Rangec,   kColor_Label_Rangec, kColor_BGI_Rangec,
    kColor_Text_Peakc,  kColor_BG_Peakc,    kColor_Label_Peakc,  kColor_BGI_Peakc};
static_assert(std::size(kReadoutSchemeColors) == kColor_Text_Peakc - kColor_RVC11 + 1);

// The colours of a group, by the positions of its parameters in the scheme file.
struct ColorGroup {
  std::vector<IColor> colors;
  std::vector<IColor*> slots;
};

ColorGroup ColorsOf(const EditorController& controller, std::span<const int> params) {
  ColorGroup g;
  g.colors.reserve(params.size());
  for (int p : params) g.colors.push_back(controller.ColorOf(p).color);
  for (IColor& c : g.colors) g.slots.push_back(&c);
  return g;
}

}  // namespace

void Korvanelle::SaveColorScheme(const char* path, const char* tag, std::span<const int> params) {
  ColorGroup g = ColorsOf(mController, params);
  kvscheme::SaveScheme(path, tag, g.slots.data(), static_cast<int>(g.slots.size()));
}

int Korvanelle::LoadColorScheme(const char* path, const char* tag, std::span<const int> params,
                                ColorPanels panels) {
  ColorGroup g = ColorsOf(mController, params);
  const int taken = kvscheme::LoadScheme(path, tag, g.slots.data(), static_cast<int>(g.slots.size()));
  int first = params[0], last = params[0];
  for (int p : params) {
    first = std::min(first, p);
    last = std::max(last, p);
  }
  PushColorBlock(first, last, panels, [&](int param) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (params[i] == param) return PackColor(g.colors[i]);
    }
    return mController.ColorOf(param).packed;
  });
  return taken;
}

void Korvanelle::SaveLmColorScheme(const char* path) {
  SaveColorScheme(path, kvscheme::kMeterTag, kLmSchemeColors);
}
void Korvanelle::SavePkColorScheme(const char* path) {
  SaveColorScheme(path, kvscheme::kMeterTag, kPkSchemeColors);
}
void Korvanelle::SaveReadoutColorScheme(const char* path) {
  SaveColorScheme(path, kvscheme::kReadoutTag, kReadoutSchemeColors);
}
int Korvanelle::LoadLmColorScheme(const char* path) {
  return LoadColorScheme(path, kvscheme::kMeterTag, kLmSchemeColors, ColorPanels::kMeterColors);
}
int Korvanelle::LoadPkColorScheme(const char* path) {
  return LoadColorScheme(path, kvscheme::kMeterTag, kPkSchemeColors, ColorPanels::kMeterColors);
}
int Korvanelle::LoadReadoutColorScheme(const char* path) {
  return LoadColorScheme(path, kvscheme::kReadoutTag, kReadoutSchemeColors,
                         ColorPanels::kReadoutColors);
}

template <class ColorOfParam>
void Korvanelle::PushColorBlock(int firstParam, int lastParam, ColorPanels panels,
                                ColorOfParam colorOf) {
  for (int p = firstParam; p <= lastParam; ++p) {
    // The colour picker, the host and the parameter take the colour; the setting follows.
    StoreSetting(p, PushParamValue(p, colorOf(p)));
  }
  mController.RedrawColorPanels(panels);
  mController.ApplyDisplaySettings();
}

void Korvanelle::PushDefaultColors(int firstParam, int lastParam, ColorPanels panels) {
  // The defaults are the parameter table's.
  PushColorBlock(firstParam, lastParam, panels, [](int p) { return ParamDefaultValue(p); });
}

void Korvanelle::OnDefaultReadoutColors(int) {
  PushDefaultColors(kColor_RVC11, kColor_Text_Peakc, ColorPanels::kReadoutColors);
}

void Korvanelle::OnColorSchemeCommand(int id) {
  // Which selector, path member and block each command works on.
  struct Scheme {
    int load, save, def;
    int loadSelector, saveSelector;
    std::string* path;
    int firstParam, lastParam;
    int (Korvanelle::*loader)(const char*);
    void (Korvanelle::*saver)(const char*);
  };
  const Scheme schemes[] = {
      {kCmdLoadReadoutColors, kCmdSaveReadoutColors, kCmdDefaultReadoutColors,
       EditorController::kReadoutLoadSelector, EditorController::kReadoutSaveSelector,
       &mReadoutSchemePath, kColor_RVC11, kColor_Text_Peakc,
       &Korvanelle::LoadReadoutColorScheme, &Korvanelle::SaveReadoutColorScheme},
      {kCmdLoadLmColors, kCmdSaveLmColors, kCmdDefaultLmColors,
       EditorController::kLmLoadSelector, EditorController::kLmSaveSelector, &mMeterSchemePath,
       kColor_MeterPeakLED_lmc, kColor_MeterSplit5_lmc, &Korvanelle::LoadLmColorScheme,
       &Korvanelle::SaveLmColorScheme},
      {kCmdLoadPkColors, kCmdSavePkColors, kCmdDefaultPkColors,
       EditorController::kPkLoadSelector, EditorController::kPkSaveSelector, &mMeterSchemePath,
       kColor_MeterPeakLED_pkc, kColor_MeterSplit5_pkc, &Korvanelle::LoadPkColorScheme,
       &Korvanelle::SavePkColorScheme},
  };
  for (const Scheme& s : schemes) {
    const bool readouts = s.firstParam == kColor_RVC11;
    const ColorPanels panels = readouts ? ColorPanels::kReadoutColors : ColorPanels::kMeterColors;
    if (id == s.def) {
      PushDefaultColors(s.firstParam, s.lastParam, panels);
      return;
    }
    if (id != s.load && id != s.save) continue;
    *s.path = mController.ChosenFileOf(id == s.load ? s.loadSelector : s.saveSelector).path;
    if (s.path->empty()) return;
    if (id == s.save) {
      (this->*s.saver)(s.path->c_str());
    } else {
      (this->*s.loader)(s.path->c_str());
    }
    return;
  }
}
