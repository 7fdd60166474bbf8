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
    if (ext != ".h" && ext != ".cpp" && ext != ".inc" && ext != ".inl") continue;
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
      {"editor/styles/ControlStyles.cpp", "plugin/controller/UnitTextsOfSettings.h"},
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
      {"meter/Meter.cpp", "plugin/Korvanelle.h"},
      {"dsp/simd/KernelTable.inl", "meter/Meter.h"},
  };
  for (const auto& [file, target] : refused)
    EXPECT_FALSE(Allowed(LayerOf(file), LayerOf(target))) << file << " -> " << target;
  EXPECT_TRUE(Allowed(LayerOf("plugin/Korvanelle.h"), LayerOf("editor/layout/EditorLayout.h")));
  EXPECT_TRUE(Allowed(LayerOf("plugin/Korvanelle.h"), LayerOf("plugin/controller/EditorController.h")));
  EXPECT_TRUE(Allowed(LayerOf("tools/kvhost.cpp"), LayerOf("plugin/Korvanelle.h")));
}

// The source files of one folder (not its subfolders): .h, .cpp and .inl.
std::vector<fs::path> SourcesOf(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".inl")) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every line of the files that matches pattern, as "file:line: text".
std::vector<std::string> LinesMatching(const std::vector<fs::path>& files, const std::regex& pattern,
                                       const fs::path& root) {
  std::vector<std::string> found;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (std::regex_search(line, pattern))
        found.push_back(fs::relative(f, root).generic_string() + ":" + std::to_string(n) + ": " + line);
    }
  }
  return found;
}

// The editor's controls are known by their indices and classes in the editor's controller
// alone, the file selectors among them: the rest of plugin/ asks the controller by name and
// gets the chosen paths.
TEST(LayeringTest, OnlyTheControllerKnowsTheControls) {
  const fs::path root = KV_SOURCE_DIR;
  static const std::regex kControlUse(
      R"re(ControlIdx|ControlIndices|EditorControl\(|SetControlText\(|SetControlHidden\(|RequestRedraw\(|dynamic_cast<I|FileSelection|ExportSelector\(|SelectorIdx|controls/pickers/)re");
  const std::vector<fs::path> files = SourcesOf(root / "plugin");
  EXPECT_GT(files.size(), 10u) << "plugin/ was not found under " << root;
  for (const std::string& use : LinesMatching(files, kControlUse, root))
    ADD_FAILURE() << use << " (reaches a control)";
}

// The objects follow the arrows too: the plug-in object holds the meter and the controller
// (it derives from neither, nor does the controller from the meter), the controller holds the
// meter only through a const reference, and the meter calls nobody back (no virtual function).
// The compiler holds these for the classes there are, whatever their layout (the static_asserts
// after Meter, EditorController and Korvanelle); the lines read here catch them in any class
// and any reference of the controller.
TEST(LayeringTest, TheControllerReadsTheMeterAndTheMeterKnowsNeither) {
  const fs::path root = KV_SOURCE_DIR;
  std::vector<fs::path> plugin = SourcesOf(root / "plugin");
  const std::vector<fs::path> controller = SourcesOf(root / "plugin/controller");
  plugin.insert(plugin.end(), controller.begin(), controller.end());
  static const std::regex kDerives(R"re([:,]\s*(public|protected|private)?\s*(Meter|EditorController)\b\s*[,{]?\s*$)re");
  for (const std::string& line : LinesMatching(plugin, kDerives, root))
    ADD_FAILURE() << line << " (derives from the meter or the controller)";
  // "Meter&" or "Meter*" in the controller only after "const".
  static const std::regex kMeterHold(R"re(\bMeter\s*[&*])re");
  for (const std::string& line : LinesMatching(controller, kMeterHold, root)) {
    if (line.find("const Meter&") == std::string::npos && line.find("const Meter*") == std::string::npos)
      ADD_FAILURE() << line << " (the controller may only read the meter)";
  }
  static const std::regex kVirtual(R"re(\bvirtual\b)re");
  for (const std::string& line : LinesMatching({root / "meter/Meter.h"}, kVirtual, root))
    ADD_FAILURE() << line << " (the meter calls back)";
  // The checks see what they look for: planted lines are caught.
  const fs::path planted = fs::temp_directory_path() / "kv-layering-planted.h";
  {
    std::ofstream out(planted);
    out << "class EditorController : public Meter {\n"
        << "  Meter& mMeter;\n"
        << "  virtual void OnSettingStored(int);\n";
  }
  EXPECT_EQ(LinesMatching({planted}, kDerives, planted.parent_path()).size(), 1u);
  EXPECT_EQ(LinesMatching({planted}, kMeterHold, planted.parent_path()).size(), 1u);
  EXPECT_EQ(LinesMatching({planted}, kVirtual, planted.parent_path()).size(), 1u);
  fs::remove(planted);
}

// The history graph is no open struct and its drawing knows nothing of the control: the
// control's header declares no public data member (its state is reached through operations),
// and in controls/graph only the control's own files include it; the drawing files take what
// they draw as arguments. The compiler holds the rest (the static_asserts after IGraphControl).
TEST(LayeringTest, TheGraphIsReachedThroughItsOperations) {
  const fs::path root = KV_SOURCE_DIR;
  const fs::path header = root / "controls/graph/IGraphControl.h";
  // The public data members of the classes in a header: "mName" declarations in the public
  // sections.
  auto publicMembers = [&](const fs::path& file) {
    static const std::regex kAccess(R"re(^\s*(public|protected|private)\s*:)re");
    static const std::regex kClass(R"re(^\s*class\s+\w+)re");
    static const std::regex kMember(
        R"re(^\s*(?!static\b|using\b|enum\b|friend\b|virtual\b|typedef\b|return\b)[A-Za-z_][\w:<>,\s\*&]*[\s\*&]m[A-Z]\w*\s*(\[[^\]]*\])?\s*(=[^;]*|\{[^;]*\})?;)re");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    bool open = false;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (std::regex_search(line, kClass)) open = false;
      if (std::regex_search(line, m, kAccess)) open = m[1] == "public";
      if (open && std::regex_search(line, kMember)) found.push_back(std::to_string(n) + ": " + line);
    }
    return found;
  };
  ASSERT_TRUE(fs::exists(header)) << header;
  for (const std::string& line : publicMembers(header))
    ADD_FAILURE() << "controls/graph/IGraphControl.h:" << line << " (a public data member)";
  static const std::regex kIncludesControl(R"re(#\s*include\s*"controls/graph/IGraphControl\.h")re");
  for (const std::string& line :
       LinesMatching(SourcesOf(root / "controls/graph"), kIncludesControl, root)) {
    if (line.rfind("controls/graph/IGraphControl.cpp:", 0) == 0 ||
        line.rfind("controls/graph/GraphGestures.cpp:", 0) == 0)
      continue;
    ADD_FAILURE() << line << " (the graph's drawing includes the control)";
  }
  // The check sees what it looks for: a planted public member is caught, a private one not.
  const fs::path planted = fs::temp_directory_path() / "kv-layering-graph-planted.h";
  {
    std::ofstream out(planted);
    out << "class IGraphControl : public IControl {\n"
        << " public:\n"
        << "  void SetScroll(int on);\n"
        << "  int mScroll = 1;\n"
        << "  static constexpr int kNumZones = 5;\n"
        << " private:\n"
        << "  GraphViewState mView;\n";
  }
  EXPECT_EQ(publicMembers(planted).size(), 1u);
  fs::remove(planted);
}

}  // namespace
