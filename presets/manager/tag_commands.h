#pragma once

// The browser's tag edits as undo commands: adding a tag to the tag
// hierarchy, assigning a tag to a preset, and assigning or removing a batch
// of tags. The browser controller submits them with its recording switched
// off, so the undo buffer performs each once and deletes it: tag edits never
// enter the undo history. Only the forward direction does anything.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "presets/manager/preset_attribute_keys.h"
#include "rack/component/undo.h"

namespace VL::PM::MGR {

class AQ4BrowserManager;

// Adds the deepest level of the path to the tag hierarchy (its parents must
// exist), then commits and notifies as flagged.
class AQ4BrowserModifyTagHierarchyUndoCommand : public VL::PM::UndoCommand {
 public:
  AQ4BrowserModifyTagHierarchyUndoCommand(TagPath path, AQ4BrowserManager& manager, bool adds, bool commit,
                                          bool notify);
  bool perform(bool forward, int mode) override;

 private:
  TagPath path_;
  AQ4BrowserManager& manager_;
  bool adds_;
  bool commit_;
  bool notify_;
};

// Assigns the tag to the preset; the descendants of the tag the preset
// carries when the command is prepared are added again after it.
class AQ4BrowserTagPresetUndoCommand : public VL::PM::UndoCommand {
 public:
  AQ4BrowserTagPresetUndoCommand(int32_t item, TagPath path, AQ4BrowserManager& manager, bool assigns, bool commit,
                                 bool notify);
  bool prepare() override;
  bool perform(bool forward, int mode) override;

 private:
  int32_t item_;
  TagPath path_;
  AQ4BrowserManager& manager_;
  std::deque<TagPath> keptDescendants_;
  bool assigns_;
  bool commit_;
  bool notify_;
};

// Assigns (or with assigns false removes) every tag of the map to the
// presets listed under it.
class AQ4BrowserBatchTagPresetUndoCommand : public VL::PM::UndoCommand {
 public:
  AQ4BrowserBatchTagPresetUndoCommand(std::map<std::string, std::vector<int32_t>> batch, AQ4BrowserManager& manager,
                                      bool assigns);
  bool perform(bool forward, int mode) override;

  bool commit = false;
  bool notify = false;

 private:
  std::map<std::string, std::vector<int32_t>> batch_;
  AQ4BrowserManager& manager_;
  bool assigns_;
};

// The bracket of a batch of browser edits: acts only when executed in its
// own direction (forward or backward); then commits the attribute database
// and calls the manager's database listeners as flagged.
class AQ4BrowserCommitUndoCommand : public VL::PM::UndoCommand {
 public:
  AQ4BrowserCommitUndoCommand(AQ4BrowserManager& manager, bool commitDatabase, bool notifyListeners, bool direction)
      : manager_(manager), commitDatabase_(commitDatabase), notifyListeners_(notifyListeners), direction_(direction) {}
  bool perform(bool forward, int mode) override;

 private:
  AQ4BrowserManager& manager_;
  bool commitDatabase_;
  bool notifyListeners_;
  bool direction_;
};

}  // namespace VL::PM::MGR
