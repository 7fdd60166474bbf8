// The meter's editor build run for a bare plug-in of the meter's parameter count, without the
// meter's plug-in object: everything the build records lands in the target it is given, the
// meter view's set-up is asked for once, and the rescale and the unknown modes leave the
// recorded indices alone.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/graph/IGraphControl.h"
#include "editor/layout/MeterEditorBuild.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "history/HistoryList.h"
#include "meter/ParamIds.h"
#include "platform/wsys/Paths.h"
#include "tests/support/HostlessPlug.h"

namespace {

// A plug-in with the meter's parameter indices, each a plain level.
class BarePlug : public HostlessPlug {
 public:
  // Takes its parameter count from kNumParams, so that every index the build asks for exists here;
  // the names and ranges of the parameters are all the same.
  BarePlug()
      : HostlessPlug(kNumParams, "1-1", 1, "Bare", "Bare", "Test", 0x010000, 0x42415245,
                     0x54455354, 0) {
    for (int i = 0; i < kNumParams; ++i) GetParam(i)->SetupDouble("p", 0.5, 0.0, 1.0, 0.01);
  }
  // The idle thread is stopped in this destructor because it runs before HostlessPlug's, while the
  // whole plug-in object still exists.
  ~BarePlug() override {
    if (IGraphics* g = Editor()) g->StopIdleThread();
  }
  // Gives null while no editor is bound, which the destructor above relies on.
  IGraphics* Editor() const { return dynamic_cast<IGraphics*>(GetGUI()); }
};

constexpr const char* kBundle = "test.editor.build";

// Owns everything a build writes to. The target holds addresses of these members, so a Built must
// stay where it is while a target made from it is in use. The plug-in is declared first and is
// therefore destroyed last.
struct Built {
  BarePlug plug;
  IGraphics* editor = nullptr;
  IStyleSetList sets;
  ControlIndices indices;
  // Placed refuses a negative index, so a build that never writes this one is noticed; 0 is
  // refused as well.
  int graphIdx = -7;
  int triggerIdx = -7;
  std::vector<int> pageLists[kNumPageLists];
  std::array<IText, 6> templates{};
  char noValue[20] = "";
  std::string folder = "/tmp/";
  IPreset factoryDefault;
  HistoryList history{64};
  HistoryList stored{64};
  std::set<int> colorsAsked;
  int meterViewBuilt = 0;

  Built() {
    // The bundle is registered under kBundle before CreateEditor, which is given the same
    // identifier.
    wsys::Bundle b;
    b.executablePath = KV_RESOURCE_DIR "/Bare";
    b.resourceFolder = KV_RESOURCE_DIR;
    wsys::RegisterBundle(kBundle, b);
    const EditorBuild& build = kveditor::MeterEditorBuild();
    editor = build.CreateEditor(&plug, 832, 446, 60, kBundle);
    plug.BindEditor(editor);
    for (int i = 0; i < 110; ++i) sets.push_back(std::make_unique<IStyleSet>());
    // The lookup answers every parameter with one colour and notes which was asked for, so
    // colorsAsked holds exactly the parameters the styles depend on.
    build.BuildControlStyles(sets, [this](int param) {
      colorsAsked.insert(param);
      return IColor(255, 10, 20, 30);
    });
  }
  ~Built() { DeleteStyleSets(sets); }

  // Makes a fresh target for each build, but over the same members: a second build meets the
  // indices and page lists the first one left.
  EditorBuildTarget Target(double scale) {
    EditorBuildTarget t;
    t.owner = &plug;
    // The scale is given for both axes, followed by the unscaled size, the same 832 by 446 the
    // editor was created with.
    t.scale = {scale, scale, 832.0, 446.0};
    t.indices = &indices;
    t.graphControlIdx = &graphIdx;
    t.triggerControlIdx = &triggerIdx;
    t.pageLists = pageLists;
    t.styleSets = &sets;
    t.textTemplates = templates;
    t.noValueText = noValue;
    t.productFolder = folder.c_str();
    t.settingsFolder = folder.c_str();
    t.factoryDefaultPreset = &factoryDefault;
    t.history = &history;
    t.storedHistory = &stored;
    t.lock = &plug.mPlugLock;
    t.meterViewBuilt = [this] { ++meterViewBuilt; };
    return t;
  }
  void Build(int mode, double scale = 1.0) {
    EditorBuildTarget t = Target(scale);
    kveditor::MeterEditorBuild().BuildEditorLayout(t, editor, mode);
  }
  // With 150 controls, indices 1 to 149 pass; 0 and 150 do not.
  bool Placed(int idx) const { return idx > 0 && idx < editor->NControls(); }
};

TEST(EditorBuildTargetTest, TheStylesAskTheLookupForTheReadoutColoursOnly) {
  Built b;
  ASSERT_NE(b.editor, nullptr);
  // Without this check the loop below would pass on an empty set.
  EXPECT_FALSE(b.colorsAsked.empty());
  for (int param : b.colorsAsked)
    EXPECT_TRUE(param >= kColor_RVC11 && param <= kColor_Text_Peakc) << param;
}

TEST(EditorBuildTargetTest, AFullBuildRecordsEverythingInTheTarget) {
  Built b;
  b.Build(0);
  const int controls = b.editor->NControls();
  ASSERT_GT(controls, 100);
  EXPECT_EQ(b.meterViewBuilt, 1);
  EXPECT_STREQ(b.noValue, "---");
  EXPECT_EQ(b.templates[0].mSize, 12);
  EXPECT_EQ(b.templates[1].mSize, 16);
  // Fatal on failure, since the next line fetches the control by this index.
  ASSERT_TRUE(b.Placed(b.graphIdx));
  EXPECT_NE(dynamic_cast<IGraphControl*>(b.editor->GetControl(b.graphIdx)), nullptr);
  EXPECT_TRUE(b.Placed(b.triggerIdx));
  EXPECT_TRUE(b.Placed(b.indices.mSetupTabsControlIdx));
  EXPECT_TRUE(b.Placed(b.indices.mILValueControlIdx));
  for (int m = 0; m < ControlIndices::kNumMeters; ++m)
    EXPECT_TRUE(b.Placed(b.indices.mMeterControlIdx[m])) << "meter " << m;
  for (int list = 0; list < kNumPageLists; ++list) {
    EXPECT_FALSE(b.pageLists[list].empty()) << "page list " << list;
    for (int idx : b.pageLists[list]) EXPECT_TRUE(b.Placed(idx)) << "page list " << list;
  }
}

TEST(EditorBuildTargetTest, ARebuildRecordsAgainAndOtherModesKeepTheIndices) {
  Built b;
  b.Build(0);
  // A copy, because the later builds write into b.indices itself.
  const ControlIndices first = b.indices;
  std::vector<std::size_t> sizes;
  for (const auto& list : b.pageLists) sizes.push_back(list.size());
  const IRECT graphRect = b.editor->GetControl(b.graphIdx)->mRECT;

  // Mode 1 at scale 2 moves the existing controls: a graph 300 wide must become 600 wide while its
  // index stays the same.
  b.Build(1, 2.0);
  EXPECT_EQ(b.meterViewBuilt, 1);
  EXPECT_EQ(b.indices.mILValueControlIdx, first.mILValueControlIdx);
  const IRECT scaled = b.editor->GetControl(b.graphIdx)->mRECT;
  EXPECT_EQ(scaled.right - scaled.left, 2 * (graphRect.right - graphRect.left));
  b.Build(7);
  EXPECT_EQ(b.meterViewBuilt, 1);

  // A new full build after removing the controls records each list once, not twice.
  b.editor->ClearControlsAndBitmaps();
  // The page lists still hold the first build's entries here, as nothing in the test empties them.
  // A build that only appended would turn a list of 12 into 24.
  b.Build(0);
  EXPECT_EQ(b.meterViewBuilt, 2);
  for (int list = 0; list < kNumPageLists; ++list)
    EXPECT_EQ(b.pageLists[list].size(), sizes[static_cast<std::size_t>(list)]) << list;
}

}  // namespace
