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
                                            Callback<std::vector<BrowserUserSpace>> done) { done(userSpaces); };
  b.rack.requestTagTree = [this](const OraTopLevelFilter&, Callback<TagTree> done) { done(tagTree); };
  b.rack.runQuery = [this](const OraQuery& query, Callback<std::vector<QueryResult>> done) {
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
