#pragma once

// The browser's edits of the preset library, carried out through the
// instrument's browser controller: user spaces and curation (as tags, in
// one unrecorded batch), the custom order of a user space, tags and texts
// of one preset from the info panel, and the checks and application of
// renames and new tags. No edit enters the undo history.
// Threads: the user-interface thread.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/shell/browser/browser_controller.h"
#include "ui/browser/browser_types.h"

namespace vl::ampora::qt::browser_edits {

using Controller = VL::ORA::GUI::AQ4BrowserController;

// The refusal text of curating a user preset.
constexpr const char* kCurateUserPresetError =
    "One or more presets are user presets. Please make sure the presets you want to curate are Factory presets";

// The presets' user spaces become (their own plus selected) minus
// deselected. Presets of different kinds, unknown presets and unknown user
// spaces are left out. In sound design mode the curated space takes factory
// presets only: a user preset refuses the whole call before any preset
// changes (the text goes to the manager's error listeners).
void setUserSpaces(Controller& controller, const QueryResultIdentifiers& presets, const UserSpaceIdentifiers& selected,
                   const UserSpaceIdentifiers& deselected, bool soundDesignMode);
// Numbers the presets 0, 1, ... in the given order under the user space.
void reorderUserSpace(Controller& controller, const QueryResultIdentifiers& order, const QVariant& userSpace);
// Puts the selected tags on the preset and takes the deselected ones off;
// then tags no rack preset carries any more are forgotten.
void setPresetTags(Controller& controller, const QVariant& preset, const TagIdentifiers& selected,
                   const TagIdentifiers& deselected);
// 0 author, 1 vendor, 2 comment; other ids change nothing.
void setPresetStringMetadata(Controller& controller, const QVariant& preset, const QString& text, int32_t metadataId);

std::optional<StringEditError> validatePresetRename(const Controller& controller, const QVariant& preset,
                                                    const QString& newName);
// The preset's new identifier (invalid when the name did not change), or
// the refusal.
struct RenameOutcome {
  QVariant identifier;
  std::optional<StringEditError> error;
};
RenameOutcome applyPresetRename(Controller& controller, const QVariant& preset, const QString& newName);

std::optional<StringEditError> validateTagName(const QVariant& parent, const QString& name);
// The new tag's identifier (its tag path text), or the refusal.
struct TagEditOutcome {
  QVariant identifier;
  std::optional<StringEditError> error;
};
TagEditOutcome applyTagEdit(Controller& controller, const QVariant& parent, const QString& name);

}  // namespace vl::ampora::qt::browser_edits
