#pragma once

// The browser's persistent user state (`browser_state::UserState`): which
// section is shown, the search texts and filters of the rack and component
// browsers, the open filter accordions and the tags picked in their clouds,
// the selected user spaces, the selected and current results, the sort order
// and the rack preset loaded last. The view models hold pointers into one
// live record and write every user choice into it at once; the editor saves
// it as XML (pugixml) into the editor-state chunk of the plug-in state and
// reads it back on a restore.
//
// The XML: UTF-8 without byte-order mark, the version 1.0 declaration, one
// element per line indented by two spaces. Identifiers are written as a type
// name ("int_type", "string_type") and a text; the names come from
// rack/tables/browser_state_names.h. Reading is lenient: unknown elements are
// ignored, missing ones keep the defaults, bad values give invalid
// identifiers or defaults; only text the parser rejects is an error.
//
// Threads: the functions here touch only their arguments. SharedUserState
// (below) is the record shared between the user-interface thread and the
// thread on which the host saves and restores the plug-in state.

#include <QObject>
#include <QString>
#include <QVariant>

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "ui/browser/browser_types.h"

namespace vl::ampora::qt::browser_state {

// One accordion's (or the component browser's) picks: per tag-cloud level,
// first level first, the display names of the selected tags in selection
// order.
using SelectionState = std::vector<std::vector<QString>>;

struct ResultListUserState {
  QueryResultIdentifiers selectedResults;
  QueryResult::Identifier currentResult;
  double scrollPosition = 0.0;  // not saved
};

struct FilterStackUserState {
  TagIdentifiers expandedAccordions;
  std::map<Tag::Identifier, SelectionState, VariantLess> tagCloudSelections;
};

struct RackUserState {
  bool filterByUserSaved = false;
  QString searchText;
  UserSpaceIdentifiers userSpaces;
  FilterStackUserState filterStack;
  ResultListUserState resultList;
  int32_t sortType = 0;  // a ResultSortType
  QueryResult::Identifier lastLoadedPreset;
};

struct ComponentUserState {
  SelectionState tagClouds;
  ResultListUserState resultList;
  bool filterByUserSaved = false;
  QString searchText;
  bool resultListVisible = false;
  double tilesScrollPosition = 0.0;  // not saved
};

struct UserState {
  bool showingComponents = false;
  RackUserState rack;
  ComponentUserState component;
  bool rackPresetInfoVisible = false;  // not saved
};

// Appends every byte it is given to the target vector.
class Writer : public pugi::xml_writer {
 public:
  explicit Writer(std::vector<uint8_t>& target) : target_(target) {}
  void write(const void* data, size_t size) override;

 private:
  std::vector<uint8_t>& target_;
};

// Empties the document and builds the state's element tree in it.
void writeUserState(pugi::xml_document& document, const UserState& state);
// Empties the vector (keeping its capacity) and writes the document into it.
void saveDocument(const pugi::xml_document& document, std::vector<uint8_t>& target);
// Parses the bytes as UTF-8. On a parse error the document is emptied and a
// std::runtime_error "Failed to parse data chunk." is thrown.
void parseDataChunk(pugi::xml_document& document, const std::vector<uint8_t>& bytes);
// A record with all defaults, filled from the document.
UserState readUserState(const pugi::xml_document& document);

// The live record and the one mutex that guards it. The view models write it
// on the user-interface thread under `mutex()` (they take a StateLock over
// it); the host saves and restores the plug-in state on another thread:
// - save writes a copy taken under the lock, so the XML is built off it;
// - restore parses into a new record off the lock, swaps it in under the lock
//   and posts `onRestored` (the view models' refresh) to the user-interface
//   thread through `post`.
class SharedUserState {
 public:
  using Post = std::function<void(std::function<void()>)>;

  SharedUserState() = default;
  SharedUserState(const SharedUserState&) = delete;
  SharedUserState& operator=(const SharedUserState&) = delete;

  std::mutex& mutex() const { return mutex_; }
  // The live record. The view models keep pointers into it; they read and
  // write it under mutex().
  UserState& record() { return record_; }

  // A copy of the record, taken under the lock.
  UserState copy() const;

  // Writes the record's XML into the target. When lastLoadedUrl is not empty
  // (the controller knows the last loaded preset's URL) it replaces the
  // copy's lastLoadedPreset.
  void save(std::vector<uint8_t>& target, const QString& lastLoadedUrl = QString()) const;

  // Reads a non-empty chunk. Text the parser rejects logs the warning
  // "Failed to parse data chunk." and leaves the record as it was (false).
  // Otherwise the record is replaced whole and onRestored runs through post
  // (at once when no post function is set).
  bool restore(const std::vector<uint8_t>& chunk, std::function<void()> onRestored = {});

  // How restore hands the refresh to the user-interface thread.
  void setPost(Post post);
  // A post function that queues the call to the context object's thread
  // (the user-interface thread); dropped when the context is gone by then.
  static Post postTo(QObject* context);

 private:
  mutable std::mutex mutex_;
  UserState record_;
  Post post_;
};

// A lock over the state's mutex, or no lock when there is none (a record
// that only the user-interface thread touches, as in tests and in the
// editor's short-lived filter stack).
class StateLock {
 public:
  explicit StateLock(std::mutex* mutex) {
    if (mutex != nullptr) lock_ = std::unique_lock<std::mutex>(*mutex);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace vl::ampora::qt::browser_state
