#include "fake_backends.h"

namespace ampora_test {

using namespace vl::ampora::qt;

std::optional<StringEditError> FakeLibrary::presetNameError(const QString& name, const std::vector<QString>& taken) {
  if (name.isEmpty()) return StringEditError::Empty;
  if (std::find(taken.begin(), taken.end(), name) != taken.end()) return StringEditError::Unavailable;
  if (name.size() > 100) return StringEditError::TooLong;
  return std::nullopt;
}

std::optional<StringEditError> FakeLibrary::tagNameError(const QString& name, const std::vector<QString>& taken) {
  if (name.isEmpty()) return StringEditError::Empty;
  if (std::find(taken.begin(), taken.end(), name) != taken.end()) return StringEditError::Unavailable;
  if (name.size() >= 25) return StringEditError::TooLong;
  return std::nullopt;
}

BrowserBackends FakeLibrary::backends() {
  BrowserBackends b;
  b.rack.requestStandardUserSpaces = [this](const RackBackend::StandardUserSpacesRequest&,
                                            Callback<std::vector<BrowserUserSpace>> done) {
    calls.push_back("userSpaces");
    done(userSpaces);
  };
  b.rack.requestStandardFilterOrder = [this](const RackBackend::StandardFilterOrderRequest&,
                                             Callback<std::vector<QVariant>> done) {
    calls.push_back("filterOrder");
    done(filterOrder);
  };
  b.rack.requestTagTree = [this](const OraTopLevelFilter&, Callback<TagTree> done) {
    calls.push_back("tagTree");
    done(tagTree);
  };
  b.component.requestTopLevel = [this](const ComponentTopLevelFilter&, Callback<ComponentResponse> done) {
    calls.push_back("componentTopLevel");
    done(componentResponse);
  };
  b.component.runQuery = [this](const ComponentQuery& query, Callback<std::vector<QueryResult>> done) {
    calls.push_back("componentQuery");
    componentQueries.push_back(query);
    done(componentResults);
  };
  b.metadata.requestFullRackPresetTagTree = [this](const PresetMetadataBackend::FullRackPresetTagTreeRequest&,
                                                   Callback<TagTree> done) {
    calls.push_back("fullTree");
    done(tagTree);
  };
  b.metadata.requestMetadata = [this](const QueryResultIdentifiers& ids, Callback<std::vector<PresetMetadata>> done) {
    calls.push_back("metadata");
    std::vector<PresetMetadata> records;
    for (const QVariant& id : ids)
      for (const PresetMetadata& record : metadata)
        if (record.identifier == id) records.push_back(record);
    done(records);
  };
  b.metadata.requestChangedMetadata = [this](const QueryResult::Identifier&,
                                             Callback<MetadataQueriedOnDBChanged> done) {
    calls.push_back("changedMetadata");
    done(changedMetadata);
  };
  b.metadata.renamePreset = [this](const PresetMetadataBackend::RenamePresetRequest& request,
                                   Callback<QueryResult::Identifier> renamed, Callback<StringEditError> refused) {
    calls.push_back("rename");
    renames.push_back(request);
    if (const auto error = presetNameError(request.newName, presetNames))
      refused(*error);
    else
      renamed(QVariant(request.newName + ".vaqr"));
  };
  b.metadata.editTag = [this](const PresetMetadataBackend::TagEditRequest& request, Callback<Tag::Identifier> added,
                              Callback<std::optional<StringEditError>> refused) {
    calls.push_back("editTag");
    tagEdits.push_back(request);
    if (const auto error = tagNameError(request.name, tagNames))
      refused(error);
    else
      added(QVariant(request.parent.toString() + "\t" + request.name));
  };
  b.rack.runQuery = [this](const OraQuery& query, Callback<std::vector<QueryResult>> done) {
    calls.push_back("rackQuery");
    queries.push_back(query);
    // The answer is what the library holds when the query is issued.
    pending_.push_back([done, answer = results] { done(answer); });
  };
  b.metadata.checkRename = [this](const PresetMetadataBackend::RenamePresetRequest& request,
                                  Callback<std::optional<StringEditError>> done) {
    checkedNames.push_back(request.newName);
    done(presetNameError(request.newName, presetNames));
  };
  b.metadata.checkTagEdit = [this](const PresetMetadataBackend::TagEditRequest& request,
                                   Callback<std::optional<StringEditError>> done) {
    checkedNames.push_back(request.name);
    done(tagNameError(request.name, tagNames));
  };
  return b;
}

int FakeLibrary::deliverQueries() {
  int n = 0;
  while (!pending_.empty()) {
    auto answer = std::move(pending_.front());
    pending_.pop_front();
    answer();
    ++n;
  }
  return n;
}

}  // namespace ampora_test
