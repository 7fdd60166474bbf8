#include "plugin/controller/UnitTextsOfSettings.h"

#include <algorithm>
#include <cstdio>

#include "plugin/controller/EditorController.h"

namespace {

// Entries of EditorController::UnitStringTable.
constexpr int kLoudnessUnitBase = 0;           // "dB", "LU", "LK" by unit mode
constexpr int kFullScale = 3;                  // "FS"
constexpr int kNoSuffix = 4;                   // ""
constexpr int kTruePeak = 5;                   // "TP"
constexpr int kRangeUnitBase = 6;              // "dB", "LU", "LK" by unit mode
constexpr int kPeakCaptionBase = 11;           // "Peak Max", "TruePeak Max" by peak mode
constexpr int kRangeCaptionBase = 13;          // "LRA", "PLR", "PSR" by range mode
constexpr int kDialogueRangeCaptionBase = 16;  // their "DIAL" forms

}  // namespace

ReadoutUnitTexts UnitTextsOfSettings(const EditorController& controller) {
  const char* const* units = EditorController::UnitStringTable;
  const int unitMode = std::clamp(controller.SettingInt(kUnitMode), 0, 2);
  const int rangeMode = std::clamp(controller.SettingInt(kLRange_mode), 0, 2);
  const int peakMode = std::clamp(controller.SettingInt(kTruePeak_mode), 0, 1);
  const bool absolute = controller.Setting(kRefOffset) == 0.0;
  const bool dialogue = controller.GatesDialogue();

  ReadoutUnitTexts t;
  std::snprintf(t.loudnessUnit, sizeof t.loudnessUnit, "%s%s", units[kLoudnessUnitBase + unitMode],
                units[absolute ? kFullScale : kNoSuffix]);
  std::snprintf(t.peakUnit, sizeof t.peakUnit, "%s%s", units[kLoudnessUnitBase],
                units[peakMode == 1 ? kTruePeak : kFullScale]);
  t.rangeUnit = units[kRangeUnitBase + unitMode];
  t.rangeCaption = units[(dialogue ? kDialogueRangeCaptionBase : kRangeCaptionBase) + rangeMode];
  t.peakCaption = units[kPeakCaptionBase + peakMode];
  return t;
}
