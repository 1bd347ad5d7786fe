// The one-way layering of the product's libraries: a source file includes
// headers of its own layer and of the layers its layer may use, never of a
// layer above; the CMake library graph has no cycle and every library links
// only libraries of the layers its own may use.
//
// The table below is the one statement of the layers. A new subsystem folder
// is placed in it before its first source file builds (the test fails for a
// source folder the table does not name).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string name;
  // Folders below the source root whose files belong to the layer.
  std::vector<std::string> folders;
  // The other layers whose headers and libraries the layer may use.
  std::set<std::string> uses;
};

// From the bottom up. dsp, media and tracking are low layers beside the
// application framework: they use the platform library only (media also the
// DSP layer, whose audio blocks its decoders fill), and every layer from the
// host core up may use them. The audio blocks and the sample-rate converter
// are DSP headers (dsp/base), which the host core and the models both use.
const std::vector<Layer>& layers() {
  static const std::vector<Layer> table = {
      {"platform", {"platform"}, {}},
      {"app", {"app"}, {"platform"}},
      {"dsp", {"dsp"}, {"platform"}},
      {"media", {"media"}, {"platform", "dsp"}},
      {"tracking", {"tracking"}, {"platform"}},
      {"host core", {"host/core"}, {"platform", "app", "dsp", "media", "tracking"}},
      // The file format of rack and component presets: the rack's component
      // presets are stored in it, so it sits below the rack.
      {"sound container", {"presets/container"}, {"platform", "dsp"}},
      {"rack",
       {"rack/tables", "rack/component", "rack/components", "rack/database"},
       {"platform", "app", "dsp", "media", "tracking", "host core", "sound container"}},
      {"presets",
       {"presets/manager"},
       {"platform", "app", "dsp", "media", "tracking", "host core", "sound container", "rack"}},
      {"shell",
       {"host/shell"},
       {"platform", "app", "dsp", "media", "tracking", "host core", "sound container", "rack", "presets"}},
      {"ui",
       {"ui/editor", "ui/glue", "ui/panels", "ui/objects", "ui/qml", "ui/libs", "ui/controls", "ui/browser"},
       {"platform", "app", "dsp", "media", "tracking", "host core", "sound container", "rack", "presets", "shell"}},
      // The exported module composes the shell with the user interface.
      {"module",
       {"host/module"},
       {"platform", "app", "dsp", "media", "tracking", "host core", "sound container", "rack", "presets", "shell",
        "ui"}},
      // The standalone program beside the module: the product composed as
      // its own audio host, with its drivers.
      {"standalone",
       {"host/standalone"},
       {"platform", "app", "dsp", "media", "tracking", "host core", "sound container", "rack", "presets", "shell", "ui",
        "module"}},
  };
  return table;
}

// Top-level folders that hold no product code: our own programs and tests
// may use any layer.
const std::set<std::string> kOutsideTheLayers = {"tests", "bench", "tools", "build", "docs", "scripts", "cmake"};

bool isSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".cpp" || e == ".c";
}

bool startsWithFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The layer of a path relative to the source root; null when no layer's
// folder holds it.
const Layer* layerOf(const std::string& path) {
  const Layer* best = nullptr;
  size_t bestLength = 0;
  for (const Layer& layer : layers())
    for (const std::string& folder : layer.folders)
      if (startsWithFolder(path, folder) && folder.size() > bestLength) {
        best = &layer;
        bestLength = folder.size();
      }
  return best;
}

bool mayUse(const Layer& user, const Layer& used) { return &user == &used || user.uses.count(used.name) != 0; }

std::string relativePath(const fs::path& root, const fs::path& p) {
  return p.lexically_relative(root).generic_string();
}

// Every product source file that no layer holds, and every include of a
// header of a layer above (or of no layer) by a product source file, as
// "file: message" lines.
std::vector<std::string> includeViolations(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = relativePath(root, it->path());
    if (it->is_directory()) {
      const std::string top = relative.substr(0, relative.find('/'));
      if (kOutsideTheLayers.count(top) != 0 || top.empty() || top[0] == '.') it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !isSource(it->path())) continue;
    if (relative.find('/') == std::string::npos) continue;  // files at the root
    const Layer* own = layerOf(relative);
    if (own == nullptr) {
      found.push_back(relative + ": in no layer of the table");
      continue;
    }
    std::ifstream in(it->path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      // A quoted include is looked for beside the including file first, as
      // the compiler does, then below the source root; a relative path
      // ("../../rack/x.h") counts as the file it reaches. System and
      // package headers are neither.
      std::string header;
      const fs::path beside = (it->path().parent_path() / m[2].str()).lexically_normal();
      if (m[1].str() == "\"" && fs::exists(beside))
        header = relativePath(root, beside);
      else if (fs::exists(root / m[2].str()))
        header = (fs::path(m[2].str())).lexically_normal().generic_string();
      else
        continue;
      // Outside the source tree (a path up past the root).
      if (header.empty() || header.rfind("..", 0) == 0) continue;
      const Layer* used = layerOf(header);
      const std::string where = relative + ":" + std::to_string(number) + ": ";
      if (used == nullptr)
        found.push_back(where + header + " is in no layer of the table");
      else if (!mayUse(*own, *used))
        found.push_back(where + "the " + own->name + " layer includes " + header + " of the " + used->name + " layer");
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

struct Library {
  std::string folder;
  std::vector<std::string> links;
};

// The graph file: "<library> <folder> <linked library>..." per line.
std::map<std::string, Library> readGraph(std::istream& in) {
  std::map<std::string, Library> graph;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    Library lib;
    if (!(words >> name >> lib.folder)) continue;
    for (std::string dep; words >> dep;) lib.links.push_back(dep);
    graph[name] = lib;
  }
  return graph;
}

// A library that links a library of a layer its own may not use, a library
// in no layer, and every cycle (a library reaching itself through the
// libraries it links).
std::vector<std::string> graphViolations(const std::map<std::string, Library>& graph) {
  std::vector<std::string> found;
  for (const auto& [name, lib] : graph) {
    const Layer* own = layerOf(lib.folder + "/");
    if (own == nullptr) {
      found.push_back(name + ": its folder " + lib.folder + " is in no layer of the table");
      continue;
    }
    for (const std::string& dep : lib.links) {
      auto d = graph.find(dep);
      if (d == graph.end()) continue;
      const Layer* used = layerOf(d->second.folder + "/");
      if (used != nullptr && !mayUse(*own, *used))
        found.push_back(name + " (" + own->name + ") links " + dep + " (" + used->name + ")");
    }
  }
  // Depth-first search; a link back to a library on the current path closes
  // a cycle.
  enum State { kNew, kOnPath, kDone };
  std::map<std::string, State> state;
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    state[name] = kOnPath;
    path.push_back(name);
    auto lib = graph.find(name);
    if (lib != graph.end()) {
      for (const std::string& dep : lib->second.links) {
        if (state[dep] == kOnPath) {
          std::string cycle;
          for (auto p = std::find(path.begin(), path.end(), dep); p != path.end(); ++p) cycle += *p + " -> ";
          found.push_back("cycle: " + cycle + dep);
        } else if (state[dep] == kNew) {
          visit(dep);
        }
      }
    }
    path.pop_back();
    state[name] = kDone;
  };
  for (const auto& entry : graph)
    if (state[entry.first] == kNew) visit(entry.first);
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "  " + l + "\n";
  return text;
}

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

}  // namespace

TEST(Layering, NoSourceFileIncludesAHeaderOfALayerAboveItsOwn) {
  const std::vector<std::string> found = includeViolations(AMPORA_SOURCE_DIR);
  EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(Layering, TheLibraryGraphHasNoCycleAndLinksOnlyDownwards) {
  std::ifstream in(fs::path(AMPORA_BINARY_DIR) / "library_graph.txt");
  ASSERT_TRUE(in) << "the configure step writes library_graph.txt";
  const std::map<std::string, Library> graph = readGraph(in);
  // The libraries of every layer are there, up to the exported module and
  // the standalone program.
  for (const char* name : {"platform", "app", "host_core", "presets_container", "rack_database", "host_shell",
                           "ui_editor", "host_module", "ampora", "host_standalone"})
    EXPECT_EQ(graph.count(name), 1u) << name;
  const std::vector<std::string> found = graphViolations(graph);
  EXPECT_TRUE(found.empty()) << joined(found);
}

// The checks themselves, on a small tree and graph with known faults.
TEST(Layering, TheChecksFindUpwardIncludesUnplacedFilesAndCycles) {
  ampora_test::TempFolder temp("layering");
  const fs::path root = temp.path();
  writeFile(root / "host/shell/instrument.h", "#pragma once\n");
  writeFile(root / "host/core/clock.h", "#pragma once\n#include <vector>\n");
  writeFile(root / "rack/database/owner.h", "#pragma once\n");
  writeFile(root / "rack/database/database.cpp",
            "#include \"rack/database/owner.h\"\n#include \"host/core/clock.h\"\n#include \"owner.h\"\n"
            "  #  include \"host/shell/instrument.h\"\n");
  writeFile(root / "host/core/clock.cpp", "#include <rack/database/owner.h>\n");
  // Relative paths count as the file they reach from the including one.
  writeFile(root / "host/core/timer.cpp",
            "#include \"../../rack/database/owner.h\"\n#include \"../core/clock.h\"\n"
            "#include \"../../dsp/base/audio_block.h\"\n#include \"./../../host/shell/instrument.h\"\n");
  writeFile(root / "ui/editor/editor.cpp", "#include \"host/shell/instrument.h\"\n");
  writeFile(root / "newthing/x.cpp", "\n");
  // The models use the audio blocks of the DSP layer, never the host core.
  writeFile(root / "dsp/base/audio_block.h", "#pragma once\n");
  writeFile(root / "dsp/models/cabinet.cpp", "#include \"dsp/base/audio_block.h\"\n#include \"host/core/clock.h\"\n");
  writeFile(root / "tests/anything_test.cpp", "#include \"ui/editor/editor.cpp\"\n");
  EXPECT_EQ(includeViolations(root),
            (std::vector<std::string>{
                "dsp/models/cabinet.cpp:2: the dsp layer includes host/core/clock.h of the host core layer",
                "host/core/clock.cpp:1: the host core layer includes rack/database/owner.h of the rack layer",
                "host/core/timer.cpp:1: the host core layer includes rack/database/owner.h of the rack layer",
                "host/core/timer.cpp:4: the host core layer includes host/shell/instrument.h of the shell layer",
                "newthing/x.cpp: in no layer of the table",
                "rack/database/database.cpp:4: the rack layer includes host/shell/instrument.h of the shell layer",
            }));

  std::istringstream graphText(
      "platform platform\n"
      "host_core host/core platform rack_database\n"
      "rack_component rack/component platform host_core\n"
      "rack_database rack/database platform rack_component\n"
      "ui_editor ui/editor host_shell\n"
      "host_shell host/shell rack_database\n");
  EXPECT_EQ(graphViolations(readGraph(graphText)),
            (std::vector<std::string>{
                "host_core (host core) links rack_database (rack)",
                "cycle: host_core -> rack_database -> rack_component -> host_core",
            }));
}
