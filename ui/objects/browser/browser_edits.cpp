#include "ui/objects/browser/browser_edits.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "presets/manager/attribute_database_names.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/tag_commands.h"
#include "rack/component/undo_recording_off.h"
#include "ui/objects/browser/browser_library.h"

namespace vl::ampora::qt::browser_edits {

namespace MGR = VL::PM::MGR;
using VL::PM::MGR::TagPath;

namespace {

bool isKnownUserSpace(const QVariant& identifier) {
  if (identifier.toString() == QLatin1String(browser_library::kSoundDesignSpace)) return true;
  const auto& spaces = browser_library::standardUserSpaces();
  return std::any_of(spaces.begin(), spaces.end(),
                     [&](const BrowserUserSpace& space) { return sameIdentifier(space.identifier, identifier); });
}

std::set<QString> knownSpaces(const UserSpaceIdentifiers& identifiers) {
  std::set<QString> out;
  for (const QVariant& id : identifiers)
    if (isKnownUserSpace(id)) out.insert(id.toString());
  return out;
}

void renumber(MGR::AQ4BrowserManager& manager, const std::string& tagText) {
  MGR::PresetResultList list;
  if (!manager.orderedItemsOfTag(tagText, list)) return;
  list.name = tagText;
  manager.setPresetOrder(list, false);
}

void moveNewCuratedToFront(MGR::AQ4BrowserManager& manager, int count) {
  MGR::PresetResultList list;
  const std::string text = browser_library::curatedFactoryTagPath().text();
  if (!manager.orderedItemsOfTag(text, list)) return;
  list.name = text;
  if (count > 0 && static_cast<size_t>(count) <= list.entries.size())
    std::rotate(list.entries.begin(), list.entries.end() - count, list.entries.end());
  manager.setPresetOrder(list, false);
}

void replaceUserSpaces(Controller& controller, int32_t kind, const std::vector<int32_t>& items,
                       const std::set<QString>& selected, const std::set<QString>& deselected, bool soundDesignMode) {
  MGR::AQ4BrowserManager& manager = *controller.manager();
  VL::PM::UndoRecordingOff off(controller);
  try {
    VL::PM::ScopedUndoTransaction scope(&controller, "Replace User Spaces");
    if (selected.empty() && deselected.empty()) return;
    controller.submit(std::make_unique<MGR::AQ4BrowserCommitUndoCommand>(manager, true, true, false));
    const TagPath curated = browser_library::curatedFactoryTagPath();
    std::map<std::string, std::vector<int32_t>> additions;
    std::map<std::string, std::vector<int32_t>> removals;
    for (const QString& space : selected) additions[browser_library::userSpaceTagPath(kind, space).text()];
    for (const QString& space : deselected) removals[browser_library::userSpaceTagPath(kind, space).text()];
    int curatedCount = 0;
    for (int32_t item : items) {
      std::set<QString> current;
      for (const QVariant& id : browser_library::currentUserSpacesOfPreset(item)) current.insert(id.toString());
      std::set<QString> wanted = current;
      wanted.insert(selected.begin(), selected.end());
      for (const QString& space : deselected) wanted.erase(space);
      if (wanted == current) continue;
      for (const QString& space : wanted) {
        const TagPath path = browser_library::userSpaceTagPath(kind, space);
        if (soundDesignMode && path == curated && !MGR::AQ4BrowserManager::isNonUserPackPreset(item))
          throw std::logic_error(kCurateUserPresetError);
        manager.defineTagPath(path, false, false, true);
      }
      for (auto& entry : removals) entry.second.push_back(item);
      for (auto& entry : additions) {
        entry.second.push_back(item);
        if (soundDesignMode && MGR::parseTagPath(entry.first) == curated) ++curatedCount;
      }
    }
    if (!removals.empty())
      controller.submit(std::make_unique<MGR::AQ4BrowserBatchTagPresetUndoCommand>(removals, manager, false));
    if (!additions.empty())
      controller.submit(std::make_unique<MGR::AQ4BrowserBatchTagPresetUndoCommand>(additions, manager, true));
    for (const auto& entry : additions) renumber(manager, entry.first);
    for (const auto& entry : removals) renumber(manager, entry.first);
    if (curatedCount > 0) moveNewCuratedToFront(manager, curatedCount);
    controller.submit(std::make_unique<MGR::AQ4BrowserCommitUndoCommand>(manager, true, true, true));
  } catch (const std::logic_error& error) {
    manager.errorListCallbacks.raise(std::vector<std::string>{error.what()});
    if (VL::PM::UndoBuffer* buffer = controller.undoBuffer()) buffer->clear();
  } catch (...) {
    if (VL::PM::UndoBuffer* buffer = controller.undoBuffer()) buffer->clear();
  }
}

// A tab (the separator of tag paths), a control character or a character
// no file name may hold.
bool isInvalidTagText(const QString& name) {
  for (const QChar c : name) {
    const ushort u = c.unicode();
    if (u < 0x20 || u == 0x7F) return true;
    if (u < 0x80 && !MGR::AQ4BrowserManager::isValidFileNameChar(static_cast<char>(u))) return true;
  }
  return false;
}

TagPath tagEditPath(const QVariant& parent, const QString& name) {
  TagPath path = MGR::parseTagPath(parent.toString().toStdString());
  if (path.depth() < MGR::kMaxTagDepth) path.levels.push_back(name.toStdString());
  return path;
}

bool allLevelsDefined(const TagPath& path) {
  for (size_t depth = 1; depth <= path.depth(); ++depth) {
    TagPath level = path;
    level.levels.resize(depth);
    if (!MGR::AQ4BrowserManager::isTagPathDefined(level)) return false;
  }
  return true;
}

}  // namespace

void setUserSpaces(Controller& controller, const QueryResultIdentifiers& presets, const UserSpaceIdentifiers& selected,
                   const UserSpaceIdentifiers& deselected, bool soundDesignMode) {
  if (controller.manager() == nullptr) return;
  std::vector<int32_t> items;
  for (const QVariant& id : presets) {
    const int32_t item = browser_library::findPresetItem(id);
    if (item != -1) items.push_back(item);
  }
  if (items.empty()) return;
  const int32_t kind = MGR::AQ4BrowserManager::itemKind(items.front());
  for (int32_t item : items)
    if (MGR::AQ4BrowserManager::itemKind(item) != kind) return;
  if (kind != MGR::kRackPresetKind && kind != MGR::kComponentPresetKind) return;
  replaceUserSpaces(controller, kind, items, knownSpaces(selected), knownSpaces(deselected), soundDesignMode);
}

void reorderUserSpace(Controller& controller, const QueryResultIdentifiers& order, const QVariant& userSpace) {
  if (controller.manager() == nullptr || !isKnownUserSpace(userSpace)) return;
  MGR::PresetResultList list;
  list.name = browser_library::userSpaceTagPathString(userSpace);
  for (const QVariant& id : order) {
    const int32_t item = browser_library::findPresetItem(id);
    if (item != -1) MGR::AQ4BrowserManager::appendEntry(list, item);
  }
  controller.manager()->setPresetOrder(list, false);
  controller.manager()->notifyDatabaseListeners();
}

void setPresetTags(Controller& controller, const QVariant& preset, const TagIdentifiers& selected,
                   const TagIdentifiers& deselected) {
  MGR::AQ4BrowserManager* manager = controller.manager();
  const int32_t item = browser_library::findPresetItem(preset);
  if (manager == nullptr || item == -1) return;
  const int32_t kind = MGR::AQ4BrowserManager::itemKind(item);
  for (const QVariant& id : selected) {
    const TagPath path = MGR::parseTagPath(id.toString().toStdString());
    if (path.depth() > 0 && path.kind == kind) controller.assignTag(item, path, true, true);
  }
  for (const QVariant& id : deselected) {
    const TagPath path = MGR::parseTagPath(id.toString().toStdString());
    if (path.depth() > 0 && path.kind == kind) manager->removeTag(item, path, MGR::WithDescendants, true, true, true);
  }
  manager->removeUnusedTags(true, true);
}

void setPresetStringMetadata(Controller& controller, const QVariant& preset, const QString& text, int32_t metadataId) {
  const int32_t item = browser_library::findPresetItem(preset);
  if (item == -1) return;
  const std::string value = text.toStdString();
  switch (metadataId) {
    case 0:
      controller.setPresetAuthor(item, value);
      break;
    case 1:
      controller.setPresetVendor(item, value);
      break;
    case 2:
      controller.setPresetComment(item, value);
      break;
    default:
      break;
  }
}

std::optional<StringEditError> validatePresetRename(const Controller& controller, const QVariant& preset,
                                                    const QString& newName) {
  const int32_t item = browser_library::findPresetItem(preset);
  if (item == -1) return StringEditError::Unknown;
  std::string current;
  controller.getPresetName(item, current);
  const std::string name = newName.toStdString();
  if (name == current) return std::nullopt;
  if (name.empty()) return StringEditError::Empty;
  // The name becomes the file's name: nothing a file name cannot carry.
  if (!Controller::isValidPresetName(name) || isInvalidTagText(newName)) return StringEditError::Invalid;
  if (controller.rackPresetNameExists(name)) return StringEditError::Unavailable;
  if (newName.size() > 100) return StringEditError::TooLong;
  return std::nullopt;
}

RenameOutcome applyPresetRename(Controller& controller, const QVariant& preset, const QString& newName) {
  if (const std::optional<StringEditError> error = validatePresetRename(controller, preset, newName))
    return {QVariant(), error};
  const int32_t item = browser_library::findPresetItem(preset);
  std::string current;
  controller.getPresetName(item, current);
  if (newName.toStdString() == current) return {};
  const int32_t renamed = controller.renamePreset(item, newName.toStdString(), true);
  if (renamed == -1) return {QVariant(), StringEditError::Unknown};
  return {browser_library::presetIdentifier(renamed), std::nullopt};
}

std::optional<StringEditError> validateTagName(const QVariant& parent, const QString& name) {
  if (name.isEmpty()) return StringEditError::Empty;
  if (isInvalidTagText(name)) return StringEditError::Invalid;
  const TagPath path = tagEditPath(parent, name);
  if (path.kind != MGR::kRackPresetKind && path.kind != MGR::kComponentPresetKind) return StringEditError::Unknown;
  if (allLevelsDefined(path)) return StringEditError::Unavailable;
  if (name.size() >= 25) return StringEditError::TooLong;
  return std::nullopt;
}

TagEditOutcome applyTagEdit(Controller& controller, const QVariant& parent, const QString& name) {
  if (const std::optional<StringEditError> error = validateTagName(parent, name)) return {QVariant(), error};
  const TagPath path = tagEditPath(parent, name);
  controller.addTagToHierarchy(path, false);
  if (!MGR::AQ4BrowserManager::isTagPathDefined(path)) return {QVariant(), StringEditError::Unknown};
  return {QVariant(QString::fromStdString(path.text())), std::nullopt};
}

}  // namespace vl::ampora::qt::browser_edits
