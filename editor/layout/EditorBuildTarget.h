#pragma once
// What the editor build reads and writes of the plug-in it builds for. The plug-in fills one
// for every build, pointing at its own members; the build makes the controls for the owner,
// records their indices and page lists here and reads the settings it needs from here only.
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "controls/kit/StyleSet.h"
#include "editor/layout/ControlIndices.h"
#include "editor/layout/PageLists.h"
#include "editor/layout/ReadoutUnitTexts.h"
#include "framework/graphics/IGraphicsStructs.h"

class HistoryList;
class IPlugBase;
struct IPreset;

// The editor's scale: the factors and the editor's size at scale 1.0.
struct EditorScale {
  double scaleX = 1.0;
  double scaleY = 1.0;
  double baseWidth = 832.0;
  double baseHeight = 446.0;
};

struct EditorBuildTarget {
  // The plug-in the controls report to.
  IPlugBase* owner = nullptr;
  EditorScale scale;

  // ---- Written by the build ----
  ControlIndices* indices = nullptr;
  int* graphControlIdx = nullptr;
  int* triggerControlIdx = nullptr;
  std::span<std::vector<int>> pageLists;  // one per PageListId
  IStyleSetList* styleSets = nullptr;     // filled beforehand; rescaled with the controls
  std::span<IText> textTemplates;         // the colour pickers' text styles
  std::span<char> noValueText;            // what a value not yet measured shows

  // ---- Read by the build ----
  const char* productFolder = "";   // where the settings' file dialogs start
  const char* settingsFolder = "";  // where the export and preset dialogs start
  IPreset* factoryDefaultPreset = nullptr;
  const HistoryList* history = nullptr;        // the running history the graph draws
  const HistoryList* storedHistory = nullptr;  // the stored memory curve
  std::recursive_mutex* lock = nullptr;  // the plug-in mutex, for the graph's readers
  ReadoutUnitTexts unitTexts;            // for the settings at build time
  // Runs once the meter view's controls exist: their look and scale from the settings.
  std::function<void()> meterViewBuilt;
};

// The readout colour of a colour parameter, as the settings hold it now.
using ColorSettingLookup = std::function<IColor(int param)>;
