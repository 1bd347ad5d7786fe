#pragma once

// A container component: a rack component that holds an ordered list of
// other components (the "Container" of the user and the rack's "Global FX").
// It is a component and a component list of the same list class as the
// rack; its children are linked through their own list links, in
// processing and display order, and every child's list is this container.
//
// The container processes nothing itself: the rack's processing-list
// builder descends into it, so its children take its place in the chain
// (the global-effects children form the rack's second list instead). A
// child follows the container's power switch.
//
// Structural changes are undoable: each opens one named undo transaction on
// the rack's undo subscriber, brackets its work with the rack's undoable
// compilation suppression and carries the change in the container commands
// (container_commands.h), executed under the rack access lock of kind 1.
// Components created here are recorded ("Remember Component") and removed
// ones deleted through a "Delete Component" step, so undo and redo reuse the
// same objects.
//
// Nesting is bounded: a "Global FX" never stands in a container, and a
// "Container" never stands in a "Container" (a read of a nested file skips
// such entries, so no content nests deeper than two levels).
//
// Subclasses (the concrete container types) give their type id and name
// and may add state through the protected hooks: their own XML beside the
// content (writeOwnXml / readOwnXml), what they accept as children
// (acceptsChild) and whether they are off (isOff, from their own DSP
// state).
//
// Threads: user-interface thread only; the audio thread sees the children
// only through the process lists the rack rebuilds when the outermost
// suppression ends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_list.h"
#include "rack/component/uuid_translation.h"

namespace VL::PM {
class UndoCommand;
class UndoSubscriber;
}  // namespace VL::PM

namespace VL::ORA::DB {
class RackAccessLock;
}

namespace VL::ORA::COMP {

class ModulationRegistry;

// A list's modulation connections as a container owns them: the registry
// the children's modulation sources join, the connection removals the
// container's operations record, and the "modulationdb" element beside the
// container's content.
class ContainerModulation {
 public:
  virtual ~ContainerModulation() = default;
  // Null while the connections are only kept as saved.
  virtual ModulationRegistry* registry() { return nullptr; }
  // Every connection; recorded as undo steps of the open transaction when
  // `record`, else at once under the database's own lock.
  virtual void removeAllConnections(bool record) = 0;
  // The connections to the component's parameters and from its sources,
  // recorded.
  virtual void removeConnectionsToComponent(Component& component) = 0;
  // Writes "modulationdb" into the parent.
  virtual void writeXml(VL::GP::XmlNode& parent) const = 0;
  // Reads "modulationdb": the element itself when so named, else its child
  // of that name; nothing changes when there is none.
  virtual void readXml(const VL::GP::XmlNode& element) = 0;
  // Joins (on) or leaves the rack's modulation pass; leaving only withdraws
  // this object's own registration.
  virtual void setRegistered(bool on) { (void)on; }
};

// What a container asks of the rack it stands in (the rack implements it).
class ContainerRack {
 public:
  // The subscriber whose transactions the container's steps join.
  virtual VL::PM::UndoSubscriber& containerUndoSubscriber() = 0;
  // Executes the command under the rack access lock of the kind; true when
  // it was recorded.
  virtual bool executeContainerCommand(std::unique_ptr<VL::PM::UndoCommand> command, int32_t kind) = 0;
  // Fills the access record for the kind (what a command's later performs
  // take).
  virtual void lockForContainer(VL::ORA::DB::RackAccessLock& record, int32_t kind) = 0;
  // The undoable compilation bracket (begin, end); and the counter raised
  // and lowered directly, for work that records no undo.
  virtual void suppressContainerCompilation(bool begin) = 0;
  virtual void beginContainerBatch() = 0;
  virtual void endContainerBatch() = 0;
  // A new component of the type (null when no descriptor has it) and the
  // type's display name.
  virtual std::unique_ptr<Component> createContainerComponent(uint32_t typeId) = 0;
  virtual std::string containerTypeName(uint32_t typeId) const = 0;
  // The next instance number, unique among the rack's components.
  virtual int32_t nextInstanceSerial() = 0;
  // Records a "Remember Component" step for a new component.
  virtual void rememberContainerComponent(Component* component) = 0;
  // Deletes a component that left its list: with undo a "Delete Component"
  // step, else queued for deferred deletion.
  virtual void deleteContainerComponent(Component* component, bool withUndo, ModulationRegistry* modulation) = 0;
  // The component's real-time control references, withdrawn recording
  // undo (unregister) or at once (detach).
  virtual void unregisterContainerComponent(Component& component, ModulationRegistry* modulation) = 0;
  virtual void detachContainerComponent(Component& component) = 0;
  // The connections of a list's modulation database to and from the
  // component, removed recording undo (the rack's own list included).
  virtual void removeListConnections(VL::ORA::DB::ComponentContainer& list, Component& component) = 0;
  // A container's own modulation database (null: the container keeps the
  // saved connections as they were read).
  virtual std::unique_ptr<ContainerModulation> createContainerModulation(ComponentList& list) = 0;
  // Whether the rack's stereo input makes a new component of the type
  // stereo.
  virtual bool containerTakesStereo(uint32_t typeId) const = 0;
  // The rack's loop machine (null: none).
  virtual Component* rackLoopMachine() const = 0;
  virtual void containerContentModified() = 0;
  // A component left the rack tree (the selection keeps no pointer to it).
  virtual void forgetContainerComponent(Component* component) = 0;

 protected:
  ~ContainerRack() = default;
};

class ComponentContainer : public Component, public VL::ORA::DB::ComponentContainer {
 public:
  static constexpr uint32_t kContainerType = 90000;
  static constexpr uint32_t kGlobalFxType = 99000;
  static constexpr uint32_t kLoopMachineType = 53000;

  ComponentContainer();
  // Children still linked and the children set aside are deleted with it
  // (a container normally handed them to deferred deletion before).
  ~ComponentContainer() override;

  // --- Component -----------------------------------------------------------------

  void databaseChanged() override;
  // clearContent, the component part, then readContainerXml on the same
  // element.
  void readXml(const VL::GP::XmlNode& element) override;
  // The component part, then writeContainerXml into it.
  VL::GP::XmlNode writeXml(VL::GP::XmlNode& parent) const override;
  void readPresetXml(const VL::GP::XmlNode& element) override;
  void writePresetXml(VL::GP::XmlNode& element) const override;
  void loadInitPreset() override {}
  // Every child to deferred deletion without undo, then the base.
  void releaseAudio() override;
  void enterProcessingList() override;
  void leaveProcessingList() override;
  bool inProcessingList() const override;
  bool notInProcessingList() const override;
  // Unlinks every child from the last and hands it to deferred deletion.
  void deleteChildren() override;
  void detachFromRack() override;
  void aboutToBeAdded() override;
  void attachToRack() override;
  void removedFromContainer() override;
  void setStereo(bool on) override;
  // The chunk, then the content (the subclass's own XML and the children
  // with their connections) as an XML block with the root
  // "container-copy". The read gives every child a new identifier and
  // re-maps the content's connections to them, so a container pasted next
  // to its original shares no identifier with it; a copy without the block
  // reads as an empty container, one whose block is unreadable answers
  // false.
  bool writeChunkForCopy(VL::GP::Stream& stream) const override;
  bool readChunkFromCopy(VL::GP::Stream& stream, int64_t end) override;
  bool contains(const Component* component) const override { return containsChild(component); }
  bool isContainer() const override { return true; }
  Component* firstChild() const override { return first(); }
  // From the container's own DSP state: with a DSP object, whether it runs;
  // without one, off only when its power switch is off. (Never from the
  // children: an empty or quiet container is not off.)
  bool isOff() const override;
  // A power switch only with an audio half that has one: a container
  // without it neither switches its children off nor is off itself.
  bool hasOnOffSwitch() const override;

  // --- Component list ------------------------------------------------------------

  Component* listOwner() const override { return const_cast<ComponentContainer*>(this); }
  bool isSubContainer() const override { return true; }
  ModulationRegistry* modulationDatabase() const override;
  // Created through the rack and attached (not linked); null when no
  // descriptor has the type or the container may not hold it.
  std::unique_ptr<Component> createComponent(uint32_t typeId) override;

  // --- Container -------------------------------------------------------------------

  // Makes a created component a member: a unique serial, this list and the
  // rack, its audio half configured. Does not link it.
  void attachComponent(Component* component);
  // Links an attached component next to the reference (after it with
  // `after`; null appends), as the undoable step "Insert Component: <type>";
  // with companions, its companions follow behind it (and the components
  // it asks to have inserted behind it). Refused (nothing happens) for a
  // component this container may not hold or one a list holds (moves go
  // through the move command).
  void insertComponent(Component* component, Component* reference, bool after, bool withCompanions);
  // Removes and deletes a direct child (with its group when withCompanions:
  // the companions from the last, then their owner), as the undoable step
  // "Remove <type>". Nothing for a component that is not a direct child.
  void removeComponent(Component* component, bool withCompanions);
  // A new component of the type in place of the selected direct children
  // (given in any order), as the undoable step "Create Component: <type>";
  // the new component, or null (nothing changed) when the type cannot be
  // created here.
  virtual Component* replaceComponents(std::vector<Component*> selection, uint32_t typeId,
                                       const std::string& presetPath, const std::string& presetName);
  // A new component of the type at the place of a direct child (with its
  // group); the new component or null (nothing changed).
  virtual Component* swapComponent(Component* old, uint32_t typeId, const std::string& presetPath,
                                   const std::string& presetName);
  // "Clear Container": every child but the fixed ones and every modulation
  // connection, as one undoable step; the preset names become the user's.
  void clearContainer();
  // "Clear Container Assignments" on the subscriber: the modulation
  // connections and the children's real-time control references.
  void clearContainerAssignments(VL::PM::UndoSubscriber& subscriber);
  // Empties the container without undo before its content is read again.
  // The unlinked children are not deleted (undo steps may still point at
  // them): a later read may reuse them (setReuseList), and the container
  // keeps the others until it goes (takeSetAside hands them over).
  void clearContent();
  // Components the next content read may take over, position by position,
  // when their types match.
  void setReuseList(std::vector<Component*> components) { reuseList_ = std::move(components); }
  // The children content replacements unlinked and nobody reused; the
  // caller takes them over (the container keeps and finally deletes them
  // otherwise).
  std::vector<Component*> takeSetAside();
  // The container's content ("component-container" and "modulationdb").
  // The read answers false when it stopped at an entry without
  // "component-id" (the entries before it stay).
  virtual bool readContainerXml(const VL::GP::XmlNode& element);
  virtual void writeContainerXml(VL::GP::XmlNode& parent) const;
  // The children's real-time control references withdrawn recording undo
  // (unregister) or at once (detach); fixed children are skipped.
  virtual void unregisterChildren();
  virtual void detachChildren();
  bool containsChild(const Component* component) const;
  // Whether the container's panel shows its children ("content-visibility").
  bool contentVisible() const { return contentVisible_; }
  void setContentVisible(bool visible) { contentVisible_ = visible; }
  // The container's modulation database (the rack's, or the saved state).
  ContainerModulation& containerModulation() const { return *modulation_; }
  // Replaces it (a subclass or the rack may install its own); the
  // container then keeps what was given (null: the saved state) and asks
  // the rack for no database of its own.
  void setContainerModulation(std::unique_ptr<ContainerModulation> modulation);
  // Asks the rack once for the container's own database, the first time
  // the container stands in a rack: the kept saved connections move into
  // it and the children's sources join it.
  void ensureContainerModulation();
  // Whether this container may hold a component of the type: never a
  // "Global FX", and no "Container" inside a "Container".
  virtual bool acceptsType(uint32_t typeId) const;
  // The rack's services; null while the container stands in no rack.
  ContainerRack* containerRack() const;

 protected:
  // A subclass's own state beside the content (the base has none), in the
  // container's "component" element and in its preset element.
  virtual void writeOwnXml(VL::GP::XmlNode& element) const { (void)element; }
  virtual void readOwnXml(const VL::GP::XmlNode& element) { (void)element; }
  // A created component this container may hold (a container only where
  // acceptsType allows its type).
  virtual bool acceptsChild(const Component& component) const;

 private:
  void readContent(const VL::GP::XmlNode& element, bool preset);
  // readContainerXml giving every new child an identifier of its own and
  // re-mapping the content's connections to them.
  void readContainerXmlAsCopy(const VL::GP::XmlNode& element);
  void insertAutoInserts(Component* component);
  void setUpNewComponent(Component* component, const std::string& presetPath, const std::string& presetName);

  // Records the creation of a component attached here the first time it
  // is linked by an undoable step (so a creation undone and then dropped
  // frees it).
  void rememberOnce(Component* component);

  bool contentVisible_ = true;
  std::unique_ptr<ContainerModulation> modulation_;
  // The database was chosen (given, or made by the rack).
  bool modulationChosen_ = false;
  // The connections while the container is out of the rack (its children's
  // detach drops them from the database; the next attach reads them back).
  std::unique_ptr<VL::GP::Document> detachedModulation_;
  std::vector<Component*> reuseList_;
  // While set, a content read gives each new child a new identifier (a
  // reused one keeps its own) and enters (stored -> now) here.
  UuidTranslation* freshUuids_ = nullptr;
  // Attached here and never yet linked by an undoable step.
  std::vector<Component*> unremembered_;
  // Children a content replacement unlinked that nobody took over: the
  // container keeps them (undo steps may still point at them) until a
  // read reuses them, someone takes them (takeSetAside) or it goes.
  std::vector<Component*> setAside_;
};

}  // namespace VL::ORA::COMP
