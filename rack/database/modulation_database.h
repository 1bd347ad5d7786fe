#pragma once

// The modulation connections of a component list: which source of a
// modulator (an LFO's output, an envelope, a logical controller event)
// moves which parameter, and by how much. The rack has one (inside the
// real-time control database); a container component has its own, which it
// registers here as a child database, so that the rack's pass reaches it.
//
// A connection joins a source (one of its four target slots, with the
// slot's enable switch) to a target parameter with an amount from -1 to 1;
// amounts whose magnitude is not above 0.00001 are stored as 0. Once per
// control period the audio thread turns the connections into each target's
// modulation offset: the sum of source value x amount over the target's
// enabled connections (a source whose component is inactive gives 0).
//
// Threads: edits, queries and the document run on the user-interface
// thread under the recursive connections mutex; changes of an amount also
// take the amount mutex after it. The audio thread never takes either: it
// reads a published copy of the connections that is never changed in
// place. An edit builds a new copy when it releases the mutex, swaps it in
// whole and frees the old one only after the audio thread has left it, so
// a source or target that an edit removed is never reached afterwards.
// While an edit holds the mutex the pass skips its period (every target
// keeps the offset it had), so the audio thread never sees half an edit.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/component_registries.h"
#include "rack/component/undo.h"
#include "rack/database/database.h"
#include "rack/database/database_owner.h"
#include "rack/database/rack_clipboard.h"

namespace VL::GP {
class XmlNode;
}
namespace VL::ORA::COMP {
class ModulationSource;
class ParameterBase;
}  // namespace VL::ORA::COMP

namespace VL::ORA::DB {

class ComponentContainer;

class ModulationDatabase : public DatabaseOwner,
                           public BlockingUndoSubscriber,
                           public VL::ORA::COMP::ModulationRegistry,
                           public ModulationClipboard {
 public:
  using ModulationSource = VL::ORA::COMP::ModulationSource;
  using ParameterBase = VL::ORA::COMP::ParameterBase;
  using Component = VL::ORA::COMP::Component;
  using Uuid = VL::ORA::COMP::Uuid;

  // Amounts whose magnitude is not above this are stored as 0.
  static constexpr float kZeroAmount = 0.00001f;
  // The undo buffer's merge identity of SetModulationConnectionAction.
  static constexpr int kSetConnectionMergeKind = 18005;
  // The lock kind of the undo commands (undo buffer, shared engine hold).
  static constexpr int32_t kLockKind = 6;

  // Sets (forward) or removes (backward) one connection. Each perform
  // first reads the current amount (0 without a connection) and keeps it,
  // so the next perform restores the state before this one. Repeated
  // changes of one connection merge into one undo step.
  class SetModulationConnectionAction : public VL::PM::UndoCommand {
   public:
    SetModulationConnectionAction(ModulationDatabase& database, ModulationSource& source, ParameterBase& target,
                                  float amount, int32_t slotIndex);
    bool perform(bool forward, int mode) override;
    bool isMergeable() const override { return true; }
    bool canMergeWith(const VL::PM::UndoCommand& next) const override;
    int mergeKind() const override { return kSetConnectionMergeKind; }

   private:
    ModulationDatabase& database_;
    ModulationSource* source_;
    ParameterBase* target_;
    float amount_;
    int32_t slotIndex_;
    // The forward perform changed an existing connection's amount.
    bool replaced_ = false;
  };

  // Removes one connection (forward) and sets it again with its amount,
  // slot and enable switch (backward).
  class RemoveModulationConnection : public VL::PM::UndoCommand {
   public:
    RemoveModulationConnection(ModulationDatabase& database, ModulationSource& source, ParameterBase& target);
    bool perform(bool forward, int mode) override;

   private:
    ModulationDatabase& database_;
    ModulationSource* source_;
    ParameterBase* target_;
    float amount_ = 0.0f;
    int32_t slotIndex_ = -1;
    bool enabled_ = true;
  };

  // The hold of an edit: the connections mutex, and the mark that makes
  // the audio pass skip. The outermost hold publishes what the edit
  // changed when it is released. Recursive; the try form owns nothing when
  // another thread edits.
  class EditLock {
   public:
    explicit EditLock(const ModulationDatabase& database);
    EditLock(const ModulationDatabase& database, std::try_to_lock_t);
    ~EditLock();
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;
    bool owns() const { return owns_; }

   private:
    const ModulationDatabase& database_;
    bool owns_ = false;
  };

  // `container`: the list whose components this database serves; null for
  // the rack's database, which takes the sound database's rack when it is
  // attached to the document.
  explicit ModulationDatabase(ComponentContainer* container = nullptr);
  ~ModulationDatabase() override;

  Database* subscriberDatabase() const override { return database_; }
  void databaseChanged() override;
  ComponentContainer* container() const { return container_; }

  // --- Reading (user-interface thread) ----------------------------------------

  // False and amount 0 without such a connection.
  bool connectionAmount(const ModulationSource& source, const ParameterBase& target, float& amount) const;
  // The amount for the editor's displays without waiting: 0 while an edit
  // holds the amount mutex, and 0 without a connection.
  float modulationAmount(const ModulationSource& source, const ParameterBase& target) const;
  // The first registered source of that name whose component is `owner`.
  ModulationSource* findSource(const std::string& name, const Component* owner) const;
  bool isModulated(const ParameterBase& target) const;
  size_t connectionCount() const;
  // The targets, in the order their first connection was made.
  std::vector<ParameterBase*> targets() const;
  // The connections' sources of a target, in the order they were made.
  std::vector<ModulationSource*> sourcesOf(const ParameterBase& target) const;
  bool isRegistered(const ModulationSource& source) const;
  // The amount mutex (taken by edits that add or erase a connection).
  std::recursive_mutex& amountMutex() const { return amountMutex_; }

  // --- Changing, unrecorded (the commands use these) ---------------------------

  void registerSource(ModulationSource& source);
  // Unregisters the source and drops its connections (a connection must
  // not outlive its source).
  void unregisterSource(ModulationSource& source);
  // Empties the connections at once without touching the sources' slots,
  // the targets' marks or the modified flag (a container after it removed
  // all its inner components).
  void clearConnections();
  void registerChild(const ComponentContainer* container, ModulationDatabase& database);
  // Only when the container maps to that database.
  void unregisterChild(const ComponentContainer* container, const ModulationDatabase& database);
  // The child registered for the container; this database for its own
  // container; else null.
  ModulationDatabase* databaseForContainer(const ComponentContainer* container);
  // Into the source's slot `slotIndex` (0-3) when it is free: the target
  // goes into the slot (switched on), the amount (snapped) is stored, the
  // target is marked modulated, the sound modified. False (nothing
  // changed) when the slot is taken or out of range.
  bool addConnection(ModulationSource& source, ParameterBase& target, int32_t slotIndex, float amount);
  // Clears the source's slot, erases the connection; a target left without
  // connections loses its mark and its modulation. False without it.
  bool eraseConnection(ModulationSource& source, ParameterBase& target);
  // Changes an existing connection's amount (snapped); skipped while
  // another thread edits. True when changed.
  bool setModulationAmount(ModulationSource& source, ParameterBase& target, float amount);
  // Switches the connection's slot on or off.
  bool setConnectionEnabled(ModulationSource& source, ParameterBase& target, bool enabled);
  void dropTarget(ParameterBase& target);
  void dropSource(ModulationSource& source);

  // --- Changing, recorded (undo commands of lock kind 6) ------------------------

  // SetModulationConnectionAction ("Set Modulation Connection", or
  // "Remove Modulation Connection" for amount 0).
  bool setConnection(ModulationSource& source, ParameterBase& target, int32_t slotIndex, float amount);
  bool removeConnection(ModulationSource& source, ParameterBase& target);
  // One "Remove Connection" transaction per connection of the source.
  void removeSourceConnections(ModulationSource& source);
  // "Remove Connections to Modulation Target".
  void removeTargetConnections(ParameterBase& target);
  // "Remove Connections to Component": its parameters' and its sources'
  // connections, here and in every child database.
  void removeComponentConnections(Component& component);
  // Every connection, one command each (a load's first step).
  void removeAllConnections();

  // --- ModulationRegistry (the components' side) -------------------------------

  void addSource(ModulationSource& source) override { registerSource(source); }
  void removeSource(ModulationSource& source) override { unregisterSource(source); }
  void clearTargetsOf(VL::ORA::COMP::ComponentAudioBase& audio) override;
  void componentAttached(VL::ORA::COMP::ComponentAudioBase& audio) override;
  // Through the copy the pass reads (and the child databases it lists).
  void resetSourceModulation(ModulationSource& source) override;

  // --- Audio thread ----------------------------------------------------------------

  // The modulation pass of one control period, then the child databases'
  // in the order of their registration. Never allocates, blocks or waits;
  // skipped while an edit holds the connections mutex.
  void applyModulation() noexcept;
  // The periods the pass skipped because an edit held the mutex.
  uint64_t skippedPasses() const { return skipped_.load(std::memory_order_relaxed); }

  // Raised by every perform of the undo commands; taken (and lowered) by
  // whoever refreshes the modulation views.
  bool takeModulationChanged() { return modulationChanged_.exchange(false); }

  // --- Document ------------------------------------------------------------------

  // Appends "modulationdb" under the parent.
  void writeXml(VL::GP::XmlNode& parent) const;
  // Reads "modulationdb" (the node itself, or its child of that name):
  // connections between components the database serves, found by uuid or
  // (older documents) by type id and number. `undoable`: each connection
  // through SetModulationConnectionAction. False when the element, its
  // "num-connections" or "num-matrix-rows" is missing (nothing changes).
  bool readXml(const VL::GP::XmlNode& node, bool undoable);
  // The clipboard's reader: uuids only (a copy's already put in its
  // original's place, translateConnectionIds); always recorded.
  bool pasteXml(const VL::GP::XmlNode& node);

  // --- The rack's clipboard (ModulationClipboard) -----------------------------------

  // "modulationdb" with the connections (here and in the child databases)
  // whose source's component or target's component is one of them.
  void collectConnections(const std::vector<Component*>& components, VL::GP::XmlNode& root) override;
  // Their connections, recorded (a cut).
  void removeConnections(const std::vector<Component*>& components) override;
  // The pasted connections (identifiers already translated) in the
  // database of the list they were pasted into, recorded.
  void pasteConnections(const VL::GP::XmlNode& root, ComponentContainer& list) override;

 private:
  struct Connection {
    ModulationSource* source;
    float amount;
  };
  struct Row {
    ParameterBase* target;
    std::vector<Connection> connections;
  };
  struct Published;
  enum class ReadMode { kState, kStateUndoable, kPaste };

  static float snap(float amount);
  // Appends this database's rows (only the connections that touch one of
  // `only` when given) under `element`; adds to the counts.
  void writeRows(VL::GP::XmlNode& element, const std::vector<Component*>* only, uint32_t& rows,
                 uint32_t& connections) const;
  Row* findRow(const ParameterBase& target);
  const Row* findRow(const ParameterBase& target) const;
  void afterTargetLostConnection(ParameterBase& target);
  void setModified() const;
  void beginEdit() const;
  void endEdit() const;
  void publish() const;
  bool readDocument(const VL::GP::XmlNode& node, ReadMode mode);
  void readRow(const VL::GP::XmlNode& row, ReadMode mode);
  void readConnection(const VL::GP::XmlNode& element, ReadMode mode);
  // `wait`: take the connections mutex, else only try it.
  bool changeAmount(ModulationSource& source, ParameterBase& target, float amount, bool wait);
  Component* findComponent(const Uuid& uuid) const;
  Component* findComponent(uint32_t typeId, int32_t number) const;
  void markChanged() { modulationChanged_.store(true); }

  ComponentContainer* container_;
  mutable std::recursive_mutex connectionsMutex_;
  mutable std::recursive_mutex amountMutex_;
  std::multimap<ModulationSource*, ModulationSource*> sources_;
  // Targets in the order their first connection was made (the document's
  // row order, so a saved state reads back and saves again the same).
  std::vector<Row> rows_;
  std::vector<std::pair<const ComponentContainer*, ModulationDatabase*>> children_;

  // The edit marks and the copy the audio thread reads.
  mutable std::atomic<int32_t> editDepth_{0};
  mutable bool dirty_ = false;
  mutable std::atomic<const Published*> published_{nullptr};
  mutable std::atomic<int32_t> audioReaders_{0};
  std::atomic<uint64_t> skipped_{0};
  std::atomic<bool> modulationChanged_{false};
};

}  // namespace VL::ORA::DB

namespace VL::ORA::COMP {

class ComponentContainer;

// A container component's own modulation database: the connections among
// the container's children, served over the container's list and run by
// the rack's pass once it is registered there as a child database. It
// knows the container that owns it; everything else is the base's.
class ComponentContainerModulationDatabase : public VL::ORA::DB::ModulationDatabase {
 public:
  ComponentContainerModulationDatabase(VL::ORA::DB::ComponentContainer& list, ComponentContainer* owner)
      : ModulationDatabase(&list), owner_(owner) {}
  ~ComponentContainerModulationDatabase() override;
  ComponentContainer* owningContainer() const { return owner_; }

 private:
  ComponentContainer* owner_;
};

}  // namespace VL::ORA::COMP
