// The colour-scheme commands of the set-up pages: load and save a scheme file through the file
// selectors, and the default colours of each block; and the plug-in's scheme file operations.
// Loaded or default colours are pushed into their parameters, so that the colour pickers, the
// host and the parameters agree, then the display is refreshed.
#include <iterator>
#include <string>

#include "controls/pickers/FileSelection.h"
#include "plugin/ColorSchemeFile.h"
#include "plugin/Korvanelle.h"
#include "plugin/MeterDefaultColors.h"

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

template <std::size_t N>
void SaveGroup(Korvanelle& k, const char* path, const char* tag, const int (&params)[N]) {
  const IColor* colors[N];
  for (std::size_t i = 0; i < N; ++i) colors[i] = &k.mColorRecords[static_cast<std::size_t>(params[i])].color;
  kvscheme::SaveScheme(path, tag, colors, static_cast<int>(N));
}

template <std::size_t N>
int LoadGroup(Korvanelle& k, const char* path, const char* tag, const int (&params)[N]) {
  IColor* colors[N];
  for (std::size_t i = 0; i < N; ++i) colors[i] = &k.mColorRecords[static_cast<std::size_t>(params[i])].color;
  return kvscheme::LoadScheme(path, tag, colors, static_cast<int>(N));
}

}  // namespace

void Korvanelle::SaveLmColorScheme(const char* path) {
  SaveGroup(*this, path, kvscheme::kMeterTag, kLmSchemeColors);
}
void Korvanelle::SavePkColorScheme(const char* path) {
  SaveGroup(*this, path, kvscheme::kMeterTag, kPkSchemeColors);
}
void Korvanelle::SaveReadoutColorScheme(const char* path) {
  SaveGroup(*this, path, kvscheme::kReadoutTag, kReadoutSchemeColors);
}
int Korvanelle::LoadLmColorScheme(const char* path) {
  return LoadGroup(*this, path, kvscheme::kMeterTag, kLmSchemeColors);
}
int Korvanelle::LoadPkColorScheme(const char* path) {
  return LoadGroup(*this, path, kvscheme::kMeterTag, kPkSchemeColors);
}
int Korvanelle::LoadReadoutColorScheme(const char* path) {
  return LoadGroup(*this, path, kvscheme::kReadoutTag, kReadoutSchemeColors);
}

void Korvanelle::PushColorBlock(int firstParam, int lastParam, ColorPanels panels) {
  for (int p = firstParam; p <= lastParam; ++p) {
    // The colour picker, the host and the parameter take the colour; the member follows.
    StoreSetting(p, PushParamValue(p, PackColor(mColorRecords[static_cast<std::size_t>(p)].color)));
  }
  RedrawColorPanels(panels);
  ApplyDisplaySettings();
}

void Korvanelle::OnDefaultReadoutColors(int) {
  InitDefaultColors();
  PushColorBlock(kColor_RVC11, kColor_Text_Peakc, ColorPanels::kReadoutColors);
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
       kReadoutLoadSelector, kReadoutSaveSelector,
       &mReadoutSchemePath, kColor_RVC11, kColor_Text_Peakc,
       &Korvanelle::LoadReadoutColorScheme, &Korvanelle::SaveReadoutColorScheme},
      {kCmdLoadLmColors, kCmdSaveLmColors, kCmdDefaultLmColors, kLmLoadSelector,
       kLmSaveSelector, &mMeterSchemePath, kColor_MeterPeakLED_lmc,
       kColor_MeterSplit5_lmc, &Korvanelle::LoadLmColorScheme, &Korvanelle::SaveLmColorScheme},
      {kCmdLoadPkColors, kCmdSavePkColors, kCmdDefaultPkColors, kPkLoadSelector,
       kPkSaveSelector, &mMeterSchemePath, kColor_MeterPeakLED_pkc,
       kColor_MeterSplit5_pkc, &Korvanelle::LoadPkColorScheme, &Korvanelle::SavePkColorScheme},
  };
  for (const Scheme& s : schemes) {
    const bool readouts = s.firstParam == kColor_RVC11;
    const ColorPanels panels = readouts ? ColorPanels::kReadoutColors : ColorPanels::kMeterColors;
    if (id == s.def) {
      if (readouts) {
        OnDefaultReadoutColors(id);
        return;
      }
      for (const MeterDefaultColor& c : kMeterDefaultColors) {
        if (c.param >= s.firstParam && c.param <= s.lastParam)
          mColorRecords[static_cast<std::size_t>(c.param)].color = ColorFromHexString(c.text);
      }
      PushColorBlock(s.firstParam, s.lastParam, panels);
      return;
    }
    if (id != s.load && id != s.save) continue;
    FileSelection* selector = ExportSelector(id == s.load ? s.loadSelector : s.saveSelector);
    *s.path = selector ? selector->mFileName : std::string();
    if (s.path->empty()) return;
    if (id == s.save) {
      (this->*s.saver)(s.path->c_str());
      return;
    }
    (this->*s.loader)(s.path->c_str());
    PushColorBlock(s.firstParam, s.lastParam, panels);
    return;
  }
}
