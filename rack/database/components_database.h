#pragma once

// Everything of the rack document that concerns component types rather than
// the components of the current sound: the registry of descriptors, the
// user's and the factory's component presets (LocalPresetsDB), the queue of
// components waiting to be destroyed, the favourite component names and the
// "Tavex Components Default To Mono" preference. ComponentsDatabaseAQ is
// the product's class: it registers the product's component types.
//
// Threads: start-up, reset, registration and the favourites run on the
// thread that initialises and shuts down the rack document; lookups take no
// lock (the registry is read-only after start-up). The deletion queue is
// filled by the user-interface thread and by the undo buffer's worker (a
// command dropped from the history) and drained by the user-interface
// thread after the audio rack swapped to lists built without the queued
// components; a mutex guards it (never taken on the audio thread).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "rack/component/component_descriptor.h"
#include "rack/database/database.h"
#include "rack/database/database_owner.h"
#include "rack/database/local_presets_db.h"
#include "rack/component/undo.h"

namespace VL::ORA::COMP {
class Component;
class ModulationRegistry;
}  // namespace VL::ORA::COMP

namespace VL::ORA::DB {

class ComponentsDatabase : public DatabaseOwner, public BlockingUndoSubscriber {
 public:
  // The deletion ring: at most kDeletionRingSize - 1 components wait.
  static constexpr size_t kDeletionRingSize = 1025;
  // The file of the favourite names in the product's per-user folder.
  static constexpr const char* kFavoritesFileName = "Component Favorites.xml";

  // An undo command whose only work happens when the buffer drops it: a
  // deletion that stands (the command is applied) puts the component into
  // the deletion queue.
  class DeleteComponent : public VL::PM::UndoCommand {
   public:
    DeleteComponent(ComponentsDatabase& owner, VL::ORA::COMP::Component* component);
    bool discard() override;

   private:
    ComponentsDatabase& owner_;
    VL::ORA::COMP::Component* component_;
  };

  ComponentsDatabase();
  // Destroys what the queue still holds; nothing processes it any more.
  ~ComponentsDatabase() override;

  // Passes the root to the component presets.
  void databaseChanged() override;
  // Writes the favourites to their file (atomic replace, the folder made
  // when missing); false when the file could not be written, and when the
  // last read found a file there that it could neither read nor move aside
  // (that file is never overwritten unread).
  virtual bool writeFavorites();
  // Adds the names of the favourites file to the set (nothing is removed).
  // A missing file adds nothing. A file that cannot be read or parsed adds
  // nothing and is renamed "<name>.damaged-<time stamp>" beside it.
  virtual void readFavorites();
  // Registers the product's component types (addDescriptor).
  virtual void registerComponentTypes() = 0;
  Database* subscriberDatabase() const override { return database_; }

  // Reads the mono preference, registers the types, marks the database
  // started and reads the favourites.
  void startUp();
  // When started: writes the favourites, destroys the descriptors and
  // forgets them (the category maps stay). Always: drains the deletion
  // queue and closes the preset repositories. Safe to call twice (the
  // favourites are written once per start-up).
  void reset();
  bool started() const { return started_; }

  // --- Registry ---------------------------------------------------------------

  // Takes ownership; a second descriptor of a type id replaces the first in
  // the id map (both stay owned until reset).
  void addDescriptor(std::unique_ptr<VL::ORA::COMP::ComponentDescriptor> descriptor);
  // A new component of the type, attached to the rack document and with
  // its audio half made; null when the id is not registered.
  std::unique_ptr<VL::ORA::COMP::Component> createComponent(uint32_t typeId) const;
  const VL::ORA::COMP::ComponentDescriptor* findDescriptor(uint32_t typeId) const;
  // The display name, or null when the id is not registered.
  const char* descriptorName(uint32_t typeId) const;
  // The smallest type id whose name equals the text exactly; 0 when none.
  uint32_t idForName(const std::string& name) const;

  const std::map<uint32_t, VL::ORA::COMP::ComponentDescriptor*>& descriptorsById() const { return descriptorsById_; }
  const std::map<int32_t, std::string>& categoryNames() const { return categoryNames_; }
  const std::vector<VL::ORA::COMP::ComponentDescriptor*>& allDescriptors() const { return allDescriptors_; }
  const std::map<int32_t, std::string>& browsableCategoryNames() const { return browsableCategoryNames_; }
  const std::vector<VL::ORA::COMP::ComponentDescriptor*>& browsableDescriptors() const { return browsableDescriptors_; }

  // --- Deletion ---------------------------------------------------------------

  // Deletes a component that is no longer in the rack; the database takes
  // ownership. Undoable: inside the transaction "Delete Component", the
  // component's real-time control references are unregistered as undo
  // commands (against `modulation`, else the list's own), then a
  // DeleteComponent command runs with the buffer recording as `record`
  // says (not recorded: the component is queued at once; recorded: when
  // the buffer drops the command while the deletion stands, never when it
  // was undone). Not undoable: its references are dropped and it is queued
  // at once.
  void deleteComponent(VL::ORA::COMP::Component* component, bool undoable, bool record,
                       VL::ORA::COMP::ModulationRegistry* modulation = nullptr);
  // Puts the component into the ring, which then owns it. False when the
  // ring is full: the component stays allocated (it may still be in use).
  bool queueForDeletion(VL::ORA::COMP::Component* component);
  // Switches every queued component off and destroys it. Called after the
  // audio rack swapped to lists built without them, and by reset.
  void drainDeletionQueue();
  size_t deletionQueueSize() const;

  // --- Favourites --------------------------------------------------------------

  void addFavorite(const std::string& name) { favourites_.insert(name); }
  void removeFavorite(const std::string& name) { favourites_.erase(name); }
  bool isFavorite(const std::string& name) const { return favourites_.count(name) != 0; }
  const std::set<std::string>& favorites() const { return favourites_; }
  std::filesystem::path favoritesFilePath() const;

  // --- Settings and presets ------------------------------------------------------

  // The stored preference (the registry is read at start-up only).
  bool tavexDefaultMono() const { return tavexDefaultMono_; }
  // While the preference is on: the amplifier types it keeps in mono.
  bool isDefaultMonoAmplifier(uint32_t typeId) const {
    return tavexDefaultMono_ &&
           (typeId == 150000 || typeId == 151000 || typeId == 152000 || typeId == 162000 || typeId == 163000);
  }
  // Writes the preference and keeps it.
  void setTavexDefaultMono(bool on);

  LocalPresetsDB& localPresets() { return localPresets_; }

 private:
  void forgetDescriptors();

  std::map<uint32_t, VL::ORA::COMP::ComponentDescriptor*> descriptorsById_;
  std::map<int32_t, std::string> categoryNames_;
  std::vector<VL::ORA::COMP::ComponentDescriptor*> allDescriptors_;
  std::map<int32_t, std::string> browsableCategoryNames_;
  std::vector<VL::ORA::COMP::ComponentDescriptor*> browsableDescriptors_;
  // Every descriptor added since the last reset (the maps refer to them).
  std::vector<std::unique_ptr<VL::ORA::COMP::ComponentDescriptor>> owned_;
  LocalPresetsDB localPresets_;
  mutable std::mutex deletionMutex_;
  size_t deletionWrite_ = 0;
  size_t deletionRead_ = 0;
  std::array<VL::ORA::COMP::Component*, kDeletionRingSize> deletionRing_{};
  bool started_ = false;
  std::set<std::string> favourites_;
  // The last read met a file it could not use and could not move aside.
  bool favoritesFileKept_ = false;
  bool tavexDefaultMono_ = true;
};

// The product's components database.
class ComponentsDatabaseAQ : public ComponentsDatabase {
 public:
  // Every type of the type table in its order (component_types.h), then
  // the types registered process-wide that the table does not hold; a
  // process-wide registration of a table id takes that row's place.
  void registerComponentTypes() override;
};

// The component name index: the display names of every type any rack
// document registered in this process (the first registration of an id
// names it). The name of an unknown id is empty; the id of a name is the
// smallest id registered under exactly that name, 0 when there is none.
const std::string& nameForTypeId(uint32_t typeId);
uint32_t typeIdForName(const std::string& name);

// The category of the legacy component types; the rack menu shows it only
// while the setting "ShowLegacyComponents" is on.
constexpr const char* kLegacyCategoryName = "Legacy";

// Posts the text and title to the message listeners of the UI database
// (components report their own errors this way); nothing without one.
class UIDatabase;
void postComponentMessage(UIDatabase* uiDatabase, const std::string& text, const std::string& title);

// Types registered process-wide and added by every product components
// database at its start-up (component types of other libraries, and tests).
struct ComponentTypeRegistration {
  uint32_t typeId = 0;
  std::string category;
  std::string name;
  VL::ORA::COMP::FactoryComponentDescriptor::Factory create;
};
void registerComponentType(ComponentTypeRegistration registration);
void unregisterComponentType(uint32_t typeId);

}  // namespace VL::ORA::DB
