// The direction of the code's layers: every #include "folder/..." of the tree is read, its file
// and its target placed in their layers, and an include that runs against the table of
// allowed arrows fails the test with its file, line and the arrow it would need. The layers
// and the arrows are docs/architecture.md's picture in one table each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A layer and the folders that hold it (the longest matching folder decides).
struct Layer {
  const char* name;
  std::vector<const char*> folders;
};

// clang-format off
const Layer kLayers[] = {
    {"tools",              {"tools", "modules", "fuzz", "bench", "tests"}},
    {"plugin",             {"plugin"}},
    {"plugin/controller",  {"plugin/controller"}},
    {"editor",             {"editor"}},
    {"meter",              {"meter"}},
    {"controls",           {"controls"}},
    {"history",            {"history"}},
    {"framework/rtas",     {"framework/rtas"}},
    {"framework/graphics", {"framework/graphics"}},
    {"framework/plug",     {"framework/plug"}},
    {"platform/hostdriver", {"platform/hostdriver"}},
    {"platform/hostlib",   {"platform/hostlib"}},
    {"platform/wsys",      {"platform/wsys"}},
    {"platform/imaging",   {"platform/imaging"}},
    {"platform/files",     {"platform/files"}},
    {"dsp",                {"dsp"}},
};

// The arrows a layer may follow besides its own; "*" any layer.
const std::pair<const char*, std::vector<const char*>> kAllowed[] = {
    {"tools",               {"*"}},
    {"plugin",              {"plugin/controller", "editor", "meter", "controls", "history", "framework/rtas",
                             "framework/graphics", "framework/plug", "platform/hostlib",
                             "platform/wsys", "platform/imaging", "platform/files", "dsp"}},
    {"plugin/controller",   {"editor", "meter", "controls", "history", "framework/graphics",
                             "framework/plug", "platform/wsys", "platform/imaging", "dsp"}},
    {"editor",              {"meter", "controls", "history", "framework/graphics", "framework/plug",
                             "platform/wsys", "platform/imaging", "dsp"}},
    {"meter",               {"history", "framework/plug", "dsp"}},
    {"controls",            {"history", "framework/graphics", "framework/plug", "platform/wsys",
                             "platform/imaging", "dsp"}},
    {"history",             {"dsp"}},
    {"framework/rtas",      {"framework/graphics", "framework/plug", "platform/hostlib",
                             "platform/wsys"}},
    {"framework/graphics",  {"framework/plug", "platform/wsys", "platform/imaging"}},
    {"framework/plug",      {"platform/files"}},
    {"platform/hostdriver", {"platform/hostlib", "platform/files"}},
    {"platform/hostlib",    {}},
    {"platform/wsys",       {"platform/imaging"}},
    {"platform/imaging",    {}},
    {"platform/files",      {}},
    {"dsp",                 {}},
};

// clang-format on

// The layer of a path relative to the root, or "" when no layer holds it.
std::string LayerOf(const std::string& path) {
  std::string best;
  std::size_t bestLength = 0;
  for (const Layer& layer : kLayers) {
    for (const char* folder : layer.folders) {
      const std::string f = std::string(folder) + "/";
      if (path.rfind(f, 0) == 0 && f.size() > bestLength) {
        best = layer.name;
        bestLength = f.size();
      }
    }
  }
  return best;
}

bool Allowed(const std::string& from, const std::string& to) {
  if (from == to) return true;
  for (const auto& [layer, targets] : kAllowed) {
    if (from != layer) continue;
    for (const char* t : targets)
      if (std::string(t) == "*" || to == t) return true;
  }
  return false;
}

struct Include {
  std::string file;
  int line = 0;
  std::string target;
};

std::vector<Include> ReadIncludes(const fs::path& root) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([a-z_]+/[^"]+)")re");
  std::vector<Include> all;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_directory()) {
      const std::string name = it->path().filename().string();
      if (name.rfind("build", 0) == 0 || name[0] == '.') it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
    std::ifstream in(it->path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (std::regex_search(line, m, kInclude)) all.push_back({rel, n, m[1]});
    }
  }
  return all;
}

TEST(LayeringTest, EveryIncludeFollowsTheLayersDirection) {
  const fs::path root = KV_SOURCE_DIR;
  const std::vector<Include> includes = ReadIncludes(root);
  ASSERT_GT(includes.size(), 1000u) << "the tree's includes were not found under " << root;
  for (const Include& inc : includes) {
    const std::string from = LayerOf(inc.file);
    const std::string to = LayerOf(inc.target);
    if (from.empty()) continue;  // a file outside the layers (none today)
    if (to.empty()) {
      // A project file that no layer holds needs its row; other headers are not ours.
      EXPECT_FALSE(fs::exists(root / inc.target))
          << inc.file << ":" << inc.line << " includes " << inc.target << ", in no layer";
      continue;
    }
    if (Allowed(from, to)) continue;
    ADD_FAILURE() << inc.file << ":" << inc.line << " includes " << inc.target << ": " << from
                  << " may not include " << to;
  }
}

// The direction is checked, not only listed: a few arrows against it, each refused.
TEST(LayeringTest, TheTableRefusesTheArrowsAgainstTheDirection) {
  const std::pair<const char*, const char*> refused[] = {
      {"dsp/LoudnessEngine.h", "history/HistoryList.h"},
      {"history/HistoryList.h", "controls/graph/IGraphControl.h"},
      {"controls/graph/IGraphControl.h", "editor/layout/EditorLayout.h"},
      {"controls/graph/IGraphControl.h", "plugin/Korvanelle.h"},
      {"editor/layout/LayoutRow.h", "plugin/Korvanelle.h"},
      {"editor/styles/ControlStyles.cpp", "plugin/controller/ReadoutUnitTexts.h"},
      {"controls/graph/IGraphControl.h", "meter/ParamIds.h"},
      {"meter/ParamIds.h", "controls/graph/IGraphControl.h"},
      {"meter/ParamIds.h", "editor/layout/EditorLayout.h"},
      {"framework/plug/IPlugBase.h", "framework/graphics/IGraphics.h"},
      {"framework/graphics/IGraphics.h", "framework/rtas/IPlugRTAS.h"},
      {"platform/imaging/Png.h", "platform/wsys/Window.h"},
      {"plugin/Korvanelle.h", "tools/host/HostScript.h"},
      {"plugin/controller/EditorController.h", "plugin/Korvanelle.h"},
      {"plugin/controller/Readouts.cpp", "framework/rtas/IPlugRTAS.h"},
      {"meter/Meter.h", "plugin/controller/EditorController.h"},
  };
  for (const auto& [file, target] : refused)
    EXPECT_FALSE(Allowed(LayerOf(file), LayerOf(target))) << file << " -> " << target;
  EXPECT_TRUE(Allowed(LayerOf("plugin/Korvanelle.h"), LayerOf("editor/layout/EditorLayout.h")));
  EXPECT_TRUE(Allowed(LayerOf("plugin/Korvanelle.h"), LayerOf("plugin/controller/EditorController.h")));
  EXPECT_TRUE(Allowed(LayerOf("tools/kvhost.cpp"), LayerOf("plugin/Korvanelle.h")));
}

// The editor's controls are known by their indices and classes in the editor's controller
// alone: the rest of plugin/ asks the controller by name.
TEST(LayeringTest, OnlyTheControllerKnowsTheControls) {
  const fs::path root = KV_SOURCE_DIR;
  static const std::regex kControlUse(
      R"re(ControlIdx|ControlIndices|EditorControl\(|SetControlText\(|SetControlHidden\(|RequestRedraw\(|dynamic_cast<I)re");
  int files = 0;
  for (const auto& e : fs::directory_iterator(root / "plugin")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (std::regex_search(line, kControlUse))
        ADD_FAILURE() << "plugin/" << e.path().filename().string() << ":" << n
                      << " reaches a control: " << line;
    }
  }
  EXPECT_GT(files, 10) << "plugin/ was not found under " << root;
}

}  // namespace
