#include "presets/manager/tag_commands.h"

#include <algorithm>
#include <utility>

#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/browser_manager.h"

namespace VL::PM::MGR {

AQ4BrowserModifyTagHierarchyUndoCommand::AQ4BrowserModifyTagHierarchyUndoCommand(TagPath path,
                                                                                 AQ4BrowserManager& manager, bool adds,
                                                                                 bool commit, bool notify)
    : path_(std::move(path)), manager_(manager), adds_(adds), commit_(commit), notify_(notify) {
  setName("Modify Tag Hierarchy");
}

bool AQ4BrowserModifyTagHierarchyUndoCommand::perform(bool forward, int mode) {
  (void)mode;
  if (!forward || !adds_) return true;
  // Only the deepest level is added: its parents must exist already.
  manager_.defineTagPath(path_, commit_, false, false);
  if (notify_) {
    manager_.notifyDatabaseListeners();
    manager_.tagTreeCallbacks.raise(static_cast<uint32_t>(path_.depth()));
  }
  return true;
}

AQ4BrowserTagPresetUndoCommand::AQ4BrowserTagPresetUndoCommand(int32_t item, TagPath path, AQ4BrowserManager& manager,
                                                               bool assigns, bool commit, bool notify)
    : item_(item), path_(std::move(path)), manager_(manager), assigns_(assigns), commit_(commit), notify_(notify) {
  setName("Tag Preset");
}

bool AQ4BrowserTagPresetUndoCommand::prepare() {
  std::deque<TagPath> descendants;
  AQ4BrowserManager::collectChildTagPaths(path_, descendants, true);
  keptDescendants_.clear();
  for (TagPath& descendant : descendants)
    if (VL::DB::itemHasAttribute(item_, descendant.text())) keptDescendants_.push_back(std::move(descendant));
  return true;
}

bool AQ4BrowserTagPresetUndoCommand::perform(bool forward, int mode) {
  (void)mode;
  if (!forward || !assigns_) return true;
  manager_.addTag(item_, path_, commit_, notify_, true);
  std::stable_sort(keptDescendants_.begin(), keptDescendants_.end(),
                   [](const TagPath& a, const TagPath& b) { return a.depth() < b.depth(); });
  for (std::size_t i = 0; i < keptDescendants_.size(); ++i) {
    const bool last = i + 1 == keptDescendants_.size();
    manager_.addTag(item_, keptDescendants_[i], last && commit_, last && notify_, true);
  }
  return true;
}

AQ4BrowserBatchTagPresetUndoCommand::AQ4BrowserBatchTagPresetUndoCommand(
    std::map<std::string, std::vector<int32_t>> batch, AQ4BrowserManager& manager, bool assigns)
    : batch_(std::move(batch)), manager_(manager), assigns_(assigns) {
  setName("Tag Presets");
}

bool AQ4BrowserBatchTagPresetUndoCommand::perform(bool forward, int mode) {
  (void)mode;
  if (!forward) return true;
  std::map<std::string, std::vector<int32_t>> batch = batch_;
  if (assigns_)
    manager_.addTagBatch(batch, commit, notify, true);
  else
    manager_.removeTagBatch(batch, PathOnly, commit, notify);
  return true;
}

bool AQ4BrowserCommitUndoCommand::perform(bool forward, int mode) {
  (void)mode;
  if (forward != direction_) return true;
  if (commitDatabase_) VL::DB::commitAttributeDatabase();
  if (notifyListeners_) manager_.notifyDatabaseListeners();
  return true;
}

}  // namespace VL::PM::MGR
