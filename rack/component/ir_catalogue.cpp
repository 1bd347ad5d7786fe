#include "rack/component/ir_catalogue.h"

#include <algorithm>
#include <system_error>

#include "platform/registry.h"

namespace VL::ORA::COMP {

namespace fs = std::filesystem;

namespace {

// Deeper folders are not read: a link that points back up must not make a
// scan endless.
constexpr int kMaxDepth = 32;

struct Catalogue {
  std::mutex mutex;
  IrCatalogueNode factory;
  IrCatalogueNode user;
  // The file nodes of both trees in scan order; they point into the roots,
  // which are only changed by a rescan, which refills the list.
  std::vector<const IrCatalogueNode*> files;
};

Catalogue& catalogue() {
  static Catalogue instance;
  return instance;
}

bool hidden(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name.front() == '.';
}

// Reads the folder into `node` (its children sorted, empty folders left
// out); true when the folder holds a file at some depth.
bool scanFolder(const fs::path& folder, IrCatalogueNode& node, int depth) {
  if (depth > kMaxDepth) return false;
  std::vector<fs::path> folders, files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& entry = it->path();
    if (hidden(entry)) continue;
    std::error_code typeError;
    if (it->is_directory(typeError))
      folders.push_back(entry);
    else if (it->is_regular_file(typeError))
      files.push_back(entry);
  }
  const auto byName = [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);

  for (const fs::path& sub : folders) {
    IrCatalogueNode child;
    child.path = sub.u16string();
    child.name = sub.filename().string();
    if (scanFolder(sub, child, depth + 1)) node.children.push_back(std::move(child));
  }
  for (const fs::path& file : files) {
    IrCatalogueNode child;
    child.path = file.u16string();
    child.name = file.stem().string();
    child.flag = true;
    node.children.push_back(std::move(child));
  }
  return !node.children.empty();
}

void scanRoot(const fs::path& folder, IrCatalogueNode& root) {
  root = IrCatalogueNode{};
  if (folder.empty()) return;
  root.path = folder.u16string();
  root.name = folder.filename().string();
  scanFolder(folder, root, 0);
}

// Appends the file nodes below `node` in tree order and numbers them.
void collectFiles(IrCatalogueNode& node, std::vector<const IrCatalogueNode*>& files) {
  for (IrCatalogueNode& child : node.children) {
    if (child.flag) {
      child.number = static_cast<int32_t>(files.size());
      files.push_back(&child);
    } else {
      collectFiles(child, files);
    }
  }
}

}  // namespace

std::mutex& irCatalogueMutex() { return catalogue().mutex; }

void rescanIrCatalogue(const fs::path& contentFolder, const fs::path& userFolder) {
  Catalogue& c = catalogue();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.files.clear();
  c.factory = IrCatalogueNode{};
  c.user = IrCatalogueNode{};
  try {
    if (!contentFolder.empty()) scanRoot(contentFolder / kConvolutionContentSubfolder, c.factory);
    scanRoot(userFolder, c.user);
  } catch (...) {
    // A path that cannot be converted or memory that runs out leaves what
    // was read so far.
  }
  collectFiles(c.factory, c.files);
  collectFiles(c.user, c.files);
}

void rescanIrCatalogue(const fs::path& contentFolder) {
  std::string userFolder;
  VL::GP::registryReadString(kUserContentSetting, "", userFolder);
  rescanIrCatalogue(contentFolder, fs::u8path(userFolder));
}

IrCatalogueSnapshot irCatalogueSnapshot(const IrCatalogueNode* own) {
  Catalogue& c = catalogue();
  std::lock_guard<std::mutex> lock(c.mutex);
  return IrCatalogueSnapshot{c.factory, c.user, own ? *own : IrCatalogueNode{}};
}

std::vector<IrCatalogueNode> irCatalogueFiles() {
  Catalogue& c = catalogue();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::vector<IrCatalogueNode> files;
  files.reserve(c.files.size());
  for (const IrCatalogueNode* node : c.files) files.push_back(*node);
  return files;
}

}  // namespace VL::ORA::COMP
