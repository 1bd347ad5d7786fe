#pragma once

// A fake preset library behind a BrowserBackends bundle, for the browser
// models' tests. Rack queries are answered later, in the order issued, when
// the test calls deliverQueries (as the editor answers from its worker
// thread); every other request answers before its call returns. The name
// checks follow the editor's rules: a preset name is refused when empty (2)
// or longer than 100 UTF-16 code units (3) or taken (0); a tag name when
// empty (2), taken (0) or longer than 24 (3).

#include <QString>

#include <deque>
#include <string>
#include <functional>
#include <vector>

#include "ui/browser/browser_types.h"

namespace ampora_test {

class FakeLibrary {
 public:
  std::vector<vl::ampora::qt::QueryResult> results;
  std::vector<vl::ampora::qt::BrowserUserSpace> userSpaces;
  vl::ampora::qt::TagTree tagTree;
  std::vector<QString> presetNames;
  std::vector<QString> tagNames;
  // What the checks were asked, in order.
  std::vector<QString> checkedNames;
  std::vector<vl::ampora::qt::OraQuery> queries;
  // The requests in the order they were made: "userSpaces", "filterOrder",
  // "tagTree", "rackQuery", "componentTopLevel", "componentQuery",
  // "fullTree", "metadata", "changedMetadata", "rename", "editTag".
  std::vector<std::string> calls;
  std::vector<QVariant> filterOrder;
  vl::ampora::qt::ComponentResponse componentResponse;
  std::vector<vl::ampora::qt::QueryResult> componentResults;
  std::vector<vl::ampora::qt::ComponentQuery> componentQueries;
  // Answered for the identifiers asked, in their order; unknown ones are
  // skipped.
  std::vector<vl::ampora::qt::PresetMetadata> metadata;
  vl::ampora::qt::MetadataQueriedOnDBChanged changedMetadata;
  std::vector<vl::ampora::qt::PresetMetadataBackend::RenamePresetRequest> renames;
  std::vector<vl::ampora::qt::PresetMetadataBackend::TagEditRequest> tagEdits;

  vl::ampora::qt::BrowserBackends backends();
  // Answers every outstanding rack query, oldest first; returns how many.
  int deliverQueries();
  size_t outstandingQueries() const { return pending_.size(); }

  static std::optional<vl::ampora::qt::StringEditError> presetNameError(const QString& name,
                                                                        const std::vector<QString>& taken);
  static std::optional<vl::ampora::qt::StringEditError> tagNameError(const QString& name,
                                                                     const std::vector<QString>& taken);

 private:
  std::deque<std::function<void()>> pending_;
};

}  // namespace ampora_test
