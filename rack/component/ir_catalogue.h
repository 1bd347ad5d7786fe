#pragma once

// The impulse-response catalogue that every convolution reverb ("Mirrovan")
// of the process shares: two trees of folders and files, the factory tree
// read from the sub-folder "Mirrovan" of the content folder and the user tree
// read from the folder named by the setting "UserContent", and the list of
// every file node of both trees in the order of the last scan.
//
// Both roots and the file list exist for the life of the module (empty at
// load). One plain mutex guards them: readers hold it for the time of their
// copy, a rescan for its whole run. Scanning reads the disk, so it runs on
// the user-interface thread or a worker, never on the audio thread.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace VL::ORA::COMP {

// The program's setting that names the folder of the user's own impulse
// responses (empty or absent: none).
constexpr const char* kUserContentSetting = "UserContent";
// The factory impulse responses' folder below the content folder.
constexpr const char* kConvolutionContentSubfolder = "Mirrovan";

struct IrCatalogueNode {
  // The folder or file on disk (UTF-16); empty for a root that holds
  // nothing.
  std::u16string path;
  // A folder's name, or a file's name without its extension (UTF-8).
  std::string name;
  // Set on file nodes.
  bool flag = false;
  // A file node's position in the file list of the last scan; -1 for
  // folders and roots.
  int32_t number = -1;
  // Folders first, then files, each in ascending byte order of their names.
  std::vector<IrCatalogueNode> children;
};

// A copy of both roots and of a reverb's own node, taken together, as the
// reverb's folder menus take it.
struct IrCatalogueSnapshot {
  IrCatalogueNode factory;
  IrCatalogueNode user;
  IrCatalogueNode own;
};

// The mutex of the catalogue; taken by every function below.
std::mutex& irCatalogueMutex();

// Under the mutex: empties the file list and both roots, fills the factory
// root from `contentFolder` / "Mirrovan" and, when `userFolder` is not
// empty, the user root from that folder. Every regular file counts (names
// beginning with a full stop are skipped); folders that hold no file at any
// depth are left out. A folder that cannot be read leaves its tree empty;
// nothing throws.
void rescanIrCatalogue(const std::filesystem::path& contentFolder, const std::filesystem::path& userFolder);
// The same with the user folder read from the setting "UserContent".
void rescanIrCatalogue(const std::filesystem::path& contentFolder);

// `own` (may be null) is copied under the same lock: the node a reverb
// keeps of its current impulse response is guarded by the mutex as well.
IrCatalogueSnapshot irCatalogueSnapshot(const IrCatalogueNode* own = nullptr);
// Copies of the file nodes of both trees, factory first, in scan order.
std::vector<IrCatalogueNode> irCatalogueFiles();

}  // namespace VL::ORA::COMP
