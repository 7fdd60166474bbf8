// The colour-scheme files and commands: what a save writes, what a load takes (strictly
// "#RRGGBB" lines), and the commands that push loaded or default colours into the parameters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/pickers/IFileSelectorControl_SVG.h"
#include "plugin/ColorSchemeFile.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::MakeMeter;
using metertest::ReadFile;

namespace fs = std::filesystem;

namespace {

// Binary mode writes the text byte for byte, so the "\r\n" of the CR LF case reaches the loader as
// given. The stream is a temporary and closes at the end of the statement, so the file is complete
// before a loader opens it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Parameters hold doubles; a packed 0xRRGGBB colour fits in 24 bits, so the cast to int loses
// nothing.
int Param(Korvanelle& k, int idx) { return static_cast<int>(k.GetParam(idx)->mValue); }

// Runs the scheme commands without a file dialog: the fixture places the selectors itself, writes
// a path into one and then sends its command. A test may read the files back, the parameters, or
// the controller's colours.
class ColorSchemeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files. Tests
    // in one process share the name, so TearDown must empty it for the next one.
    dir_ = (fs::temp_directory_path() / ("kv-scheme-" + std::to_string(getpid()))).string();
    fs::create_directories(dir_);
    k_ = MakeMeter(2, 48000.0);
    // The six scheme selectors, placed as the set-up pages place them.
    const struct {
      int slot, command, action;
      const char* ext;
    } selectors[] = {
        {ControlIndices::kReadoutLoadSelector, kCmdLoadReadoutColors, 0, "gcls"},
        {ControlIndices::kReadoutSaveSelector, kCmdSaveReadoutColors, 1, "gcls"},
        {ControlIndices::kLmLoadSelector, kCmdLoadLmColors, 0, "mcls"},
        {ControlIndices::kLmSaveSelector, kCmdSaveLmColors, 1, "mcls"},
        {ControlIndices::kPkLoadSelector, kCmdLoadPkColors, 0, "mcls"},
        {ControlIndices::kPkSaveSelector, kCmdSavePkColors, 1, "mcls"},
    };
    for (const auto& s : selectors) {
      auto* c = new IFileSelectorControl_SVG(k_.get(), IRECT(0, 0, 10, 10), s.command, -1,
                                             nullptr, s.action, "", s.ext);
      // The index AppendControl returns is what ties a slot to its control. The pointer kept
      // beside it in selector_ lets Run set the path, and the fixture never deletes it.
      k_->Controller().mControlIdx.mExportSelectorIdx[s.slot] = k_->Editor()->AppendControl(c);
      selector_[s.slot] = c;
    }
  }
  void TearDown() override {
    // The meter goes before its directory. The error_code overload of remove_all does not throw,
    // so a leftover file cannot fail a test that has already passed.
    k_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A command of a selector after its dialog chose path ("" cancelled).
  void Run(int slot, int command, const std::string& path) {
    // The path has to be in place before the command runs, because the command takes it from the
    // selector.
    selector_[slot]->mFileName = path;
    k_->HandleParamChange(command);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
  std::unique_ptr<Korvanelle> k_;
  // Slots without a selector stay null, and Run dereferences its slot unchecked, so a test may
  // pass only the six slots filled in SetUp.
  IFileSelectorControl_SVG* selector_[ControlIndices::kNumExportSelectors] = {};
};

}  // namespace

TEST_F(ColorSchemeTest, SavesWriteTheTagTheVersionAndOneLinePerColour) {
  Run(ControlIndices::kLmSaveSelector, kCmdSaveLmColors, Path("lm.mcls"));
  // Compared as a whole, so order, upper case and the final line break count too: 5 bytes of tag,
  // 3 of version and 6 lines of 8 bytes make 56.
  EXPECT_EQ(ReadFile(Path("lm.mcls")),
            "mcls\n01\n#FF382D\n#FF382D\n#B6C0C5\n#5F85A7\n#386B95\n#205079\n");
  EXPECT_EQ(k_->mMeterSchemePath, Path("lm.mcls"));
  Run(ControlIndices::kReadoutSaveSelector, kCmdSaveReadoutColors, Path("r.gcls"));
  const std::string readout = ReadFile(Path("r.gcls"));
  // 5 bytes of tag line, 3 of version line and 27 colours of 8 bytes each: 8 + 216 = 224.
  EXPECT_EQ(readout.size(), 224u);
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(readout.rfind("gcls\n01\n#", 0), 0u);
  // The fourth colour line is the IL text colour (text comes first within each readout).
  const IColor text = k_->Controller().ColorOf(kColor_Text_ILc).color;
  // A line needs 9 bytes with its terminator: "#", six digits, the line break and the null.
  char line[16];
  std::snprintf(line, sizeof line, "#%02X%02X%02X\n", text.R, text.G, text.B);
  // Offset 5 + 3 + 3 * 8 = 32 skips the tag, the version and three colour lines.
  EXPECT_EQ(readout.substr(5 + 3 + 3 * 8, 8), line);
}

TEST_F(ColorSchemeTest, ASavedSchemeLoadsBackAfterAChange) {
  // Both files are saved while the colours are still untouched, so they hold what the loads must
  // bring back.
  Run(ControlIndices::kReadoutSaveSelector, kCmdSaveReadoutColors, Path("r.gcls"));
  Run(ControlIndices::kPkSaveSelector, kCmdSavePkColors, Path("pk.mcls"));
  std::vector<int> saved;
  for (int p = kColor_RVC11; p <= kColor_Text_Peakc; ++p) saved.push_back(Param(*k_, p));
  // Change every readout colour and one peak colour, then load both files back.
  for (int p = kColor_RVC11; p <= kColor_Text_Peakc; ++p) {
    // The value is written straight into the parameter, and HandleParamChange then makes the meter
    // act on it, as a change from outside would.
    k_->GetParam(p)->mValue = 0x123456;
    k_->HandleParamChange(p);
  }
  k_->GetParam(kColor_MeterSplit3_pkc)->mValue = 0x010203;
  k_->HandleParamChange(kColor_MeterSplit3_pkc);
  Run(ControlIndices::kReadoutLoadSelector, kCmdLoadReadoutColors, Path("r.gcls"));
  Run(ControlIndices::kPkLoadSelector, kCmdLoadPkColors, Path("pk.mcls"));
  for (int p = kColor_RVC11; p <= kColor_Text_Peakc; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Param(*k_, p), saved[static_cast<std::size_t>(p - kColor_RVC11)]);
    // A load has to reach two places: the parameter and the controller's own colour. If they
    // differed, the editor would draw a colour the parameter does not hold.
    EXPECT_EQ(k_->Controller().ColorOf(p).packed, Param(*k_, p));
  }
  // The peak colour as it was when the file was saved, not the 0x010203 written since.
  EXPECT_EQ(Param(*k_, kColor_MeterSplit3_pkc), 0x808689);
}

TEST_F(ColorSchemeTest, DefaultsAndALoudnessSchemeLoadedIntoThePeakMeter) {
  for (int p = kColor_MeterPeakLED_lmc; p <= kColor_MeterSplit5_lmc; ++p) {
    // Black in all six first, so the defaults checked below must come from the command and cannot
    // simply have been there from the start.
    k_->GetParam(p)->mValue = 0;
    k_->HandleParamChange(p);
  }
  k_->HandleParamChange(kCmdDefaultLmColors);
  const int lmDefaults[] = {0xFF382D, 0xFF382D, 0xB6C0C5, 0x5F85A7, 0x386B95, 0x205079};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Param(*k_, kColor_MeterPeakLED_lmc + i), lmDefaults[i]);

  // Both meters' schemes carry the tag "mcls", so a file is not bound to one of them. Six
  // different colours show that each line lands in its own place.
  WriteFile(Path("any.mcls"), "mcls\n01\n#010101\n#020202\n#030303\n#040404\n#050505\n#060606\n");
  Run(ControlIndices::kPkLoadSelector, kCmdLoadPkColors, Path("any.mcls"));
  // Line i + 1 of the file: for i = 2, 0x010101 * 3 = 0x030303.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Param(*k_, kColor_MeterPeakLED_pkc + i), 0x010101 * (i + 1));
  k_->HandleParamChange(kCmdDefaultPkColors);
  // The default replaces the 0x060606 that the load had just put there.
  EXPECT_EQ(Param(*k_, kColor_MeterSplit5_pkc), 0x2B2C30);
  // A cancelled dialog empties the path and changes nothing.
  Run(ControlIndices::kPkLoadSelector, kCmdLoadPkColors, "");
  EXPECT_TRUE(k_->mMeterSchemePath.empty());
  EXPECT_EQ(Param(*k_, kColor_MeterSplit5_pkc), 0x2B2C30);
}

// What a meter load takes from a file, and how many colours it reports.
TEST_F(ColorSchemeTest, LoadsTakeOnlyWellFormedColourLines) {
  // A case gives the file's text, the number of colours the loader reports and two colours to
  // check. Where the file gives no valid line for a colour, the expected value is the default,
  // 0xFF382D for the first and 0x5F85A7 for the fourth.
  const struct {
    const char* name;
    const char* text;
    int taken;
    int first, fourth;  // the loudness meter's first and fourth colours after the load
  } cases[] = {
      {"tag with more after it", "mclsXYZ\n01\n#0A0B0C\n#000000\n#000000\n#111111\n", 4,
       0x0A0B0C, 0x111111},
      {"lower case, CR LF", "mcls\r\n01\r\n#ff382d\r\n#000000\r\n#000000\r\n#abcdef\r\n", 4,
       0xFF382D, 0xABCDEF},
      {"other version numbers", "mcls\n99\n#010203\n", 1, 0x010203, 0x5F85A7},
      {"blank version line", "mcls\n\n#010203\n", 1, 0x010203, 0x5F85A7},
      {"version that is no number", "mcls\nx1\n#010203\n", 0, 0xFF382D, 0x5F85A7},
      {"readout scheme", "gcls\n01\n#010203\n", 0, 0xFF382D, 0x5F85A7},
      {"three lines", "mcls\n01\n#010203\n#040506\n#070809\n", 3, 0x010203, 0x5F85A7},
      // Lines that are not "#" and six digits keep their colour; the others are taken.
      {"eight digits, a sign, no hash",
       "mcls\n01\n#FF382D00\n#-12345\n+123456\n#0F0F0F\n#12 456\n#\n", 1, 0xFF382D, 0x0F0F0F},
      {"empty file", "", 0, 0xFF382D, 0x5F85A7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Defaults before each case, so a colour taken from the previous file cannot pass for one
    // taken from this one.
    k_->HandleParamChange(kCmdDefaultLmColors);
    WriteFile(Path("c.mcls"), c.text);
    // The loader is called directly because its return value is wanted. The checks below therefore
    // read the controller's colours, not the parameters, which the command fills.
    EXPECT_EQ(k_->LoadLmColorScheme(Path("c.mcls").c_str()), c.taken);
    EXPECT_EQ(PackColor(k_->Controller().ColorOf(kColor_MeterPeakLED_lmc).color), c.first);
    // A rejected line still uses up its place: in the eight-digit case the first three lines are
    // refused, and "#0F0F0F" on the fourth sets the fourth colour, with 1 colour taken.
    EXPECT_EQ(PackColor(k_->Controller().ColorOf(kColor_MeterSplit3_lmc).color), c.fourth);
    for (int p = kColor_MeterPeakLED_lmc; p <= kColor_MeterSplit5_lmc; ++p) {
      // A sign or a space let through by the number parsing could give a component outside 0 to
      // 255, and eight digits could disturb the alpha. Checked on all six colours, whatever the
      // file held.
      const IColor& col = k_->Controller().ColorOf(p).color;
      EXPECT_TRUE(col.R >= 0 && col.R <= 255 && col.G >= 0 && col.G <= 255 && col.B >= 0 &&
                  col.B <= 255 && col.A == 255);
    }
  }
  // A file that cannot be opened reports 0, like an empty one.
  EXPECT_EQ(k_->LoadLmColorScheme(Path("missing.mcls").c_str()), 0);
  // An "mcls" file offered to the readout loader changes nothing.
  const IColor before = k_->Controller().ColorOf(kColor_RVC11).color;
  WriteFile(Path("m.mcls"), "mcls\n01\n#010203\n");
  // The readout loader wants the tag "gcls", so the valid colour line after the wrong tag must not
  // be taken.
  EXPECT_EQ(k_->LoadReadoutColorScheme(Path("m.mcls").c_str()), 0);
  EXPECT_EQ(k_->Controller().ColorOf(kColor_RVC11).color, before);
}
