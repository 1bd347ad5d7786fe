#pragma once

// The model half of a rack component. It belongs to the rack document and
// carries the component's identity (type id, instance serial, uuid), its
// place in a component list, its panel view state and the names of the
// component preset it was loaded from, and it owns the audio half
// (component_audio_base.h) and, once the editor asks for it, the panel.
// Most of what touches sound is forwarded to the audio half; the model half
// decides what is saved, how the view and power state are restored, and
// when the audio half is attached to and detached from the rack.
//
// A component type is a subclass that answers typeId, creates its audio
// half (createAudio) and panel (createPanel), and answers the view and
// capability queries.
//
// State: the "component" element and the component chunk (version 4) wrap
// the audio half's "component-audio" element and audio chunk; component
// presets are the audio half's part alone, as XML (format 4 when written;
// formats 1 and 2 are read) or as a component chunk applied without
// changing the view (readChunkKeepView).
//
// Threads: every operation runs on the user-interface thread except
// suspend, resume, isOff and isSuspended, which the instrument also calls
// from the audio thread (under the rack's processing mutex). The audio
// thread never calls the model half otherwise.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rack/component/component_audio_base.h"
#include "rack/database/database_owner.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::ORA::DB {
class Rack;
}

namespace VL::ORA::COMP {

class ComponentList;

using Uuid = std::array<uint8_t, 16>;

// A fresh random identifier (version 4).
Uuid newUuid();

// Four-character codes of the pack a component preset came from, first
// character in the most significant byte.
constexpr uint32_t fourCharCode(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}
constexpr uint32_t kPackUser = fourCharCode("user");
constexpr uint32_t kPackFactory = fourCharCode("fact");
constexpr uint32_t kPackUndefined = fourCharCode("undf");

// The component's panel object (the editor's; created on first request).
class ComponentPanel {
 public:
  virtual ~ComponentPanel() = default;
  // The component's view changed (0 small, 1 mid, 2 big).
  virtual void viewModeChanged(int32_t mode) { (void)mode; }
  // The component is being destroyed, its audio half still exists. False:
  // the component deletes the panel now. True: the panel has let go of the
  // component and everything in it and deletes itself later, on its own
  // thread (a component may die on another thread than its panel's).
  virtual bool componentDestroyed() { return false; }
};

// The process-wide panel maker: the user-interface layer, which the rack
// cannot name, installs it once; Component::createPanel asks it. Null
// (nothing installed) makes no panels. Any thread may read it.
using PanelMaker = std::unique_ptr<ComponentPanel> (*)(Component& component);
void setPanelMaker(PanelMaker maker);
PanelMaker panelMaker();

// A stored component preset as the sound container hands it over: its
// name, its data and the data's form (0 a component chunk, 1 an XML
// document).
struct ComponentStateRecord {
  std::string name;
  std::vector<uint8_t> data;
  int32_t format = 0;
};

class Component : public VL::ORA::DB::DatabaseOwner {
 public:
  // Views: 0 small, 1 mid, 2 big, 4 not yet chosen.
  static constexpr int32_t kViewSmall = 0;
  static constexpr int32_t kViewMid = 1;
  static constexpr int32_t kViewBig = 2;
  static constexpr int32_t kViewUnchosen = 4;
  // The component chunk's version (its block tag) as written.
  static constexpr uint32_t kChunkVersion = 4;
  // The format number of component preset data as written.
  static constexpr uint32_t kPresetFormat = 4;

  Component();
  // Deletes the panel (or, when the panel takes care of itself, lets it
  // go: see ComponentPanel::componentDestroyed), releases the audio half's
  // DSP object when it was initialised, deletes the audio half.
  ~Component() override;

  // --- Identity ---------------------------------------------------------------

  virtual uint32_t typeId() const = 0;
  // The display name of the type.
  virtual std::string typeName() const { return std::string(); }
  const Uuid& uuid() const { return uuid_; }
  void setUuid(const Uuid& uuid) { uuid_ = uuid; }
  // Reading saved state takes over the stored uuid while set (true).
  virtual void setAdoptStoredUuid(bool adopt) { adoptStoredUuid_ = adopt; }
  bool adoptStoredUuid() const { return adoptStoredUuid_; }
  // The rack's counter plus 100 when the rack configures the component;
  // -1 before.
  int32_t serial() const { return serial_; }
  void setSerial(int32_t serial) { serial_ = serial; }

  // --- Capabilities -------------------------------------------------------------

  // One of the rack's fixed components (header and footer).
  virtual bool isFix() const { return false; }
  virtual bool canBeDragged() const { return !isFix(); }
  // The audio half has a "Pwr" parameter.
  virtual bool hasOnOffSwitch() const { return true; }
  virtual bool isStereoSwitchable() const { return audio_ != nullptr && audio_->isStereoSwitchable(); }
  // The list builder also enters the component in the MIDI list.
  virtual bool receivesMidi() const { return false; }
  // Also entered in the control callback list (the remote panel).
  virtual bool needsControlCallback() const { return false; }
  // Placement in the rack: flag A false for header components, flag B false
  // for closing components (new components go before the first fixed one
  // whose flag B is false), C 1 for the metronome and the tuner.
  virtual bool placementFlagA() const { return true; }
  virtual bool placementFlagB() const { return true; }
  virtual int32_t placementFlagC() const { return 0; }
  virtual bool isContainer() const { return false; }
  virtual bool contains(const Component* component) const {
    (void)component;
    return false;
  }
  // A container's first child (the children follow through `next`); null
  // for other components and an empty container.
  virtual Component* firstChild() const { return nullptr; }
  // Containers hand their children to the registry for deletion.
  virtual void deleteChildren() {}
  // Companions stand right behind this component in the same list.
  virtual int32_t companionCount() const { return 0; }
  virtual Component* companionAt(int32_t index) const {
    (void)index;
    return nullptr;
  }
  // For a companion: the component it belongs to.
  virtual Component* owner() { return this; }
  bool ownerTest() { return owner() == this || owner()->ownerTest(); }
  // 1 the start part of a splitter or crossover, 3 its middle part, 2 its
  // end part, 0 every other component.
  virtual int32_t splitRole() const { return 0; }
  // A start part learns its nesting depth and its ordinal among the rack's
  // splitters (both from 1) whenever the rack compiles.
  virtual void setSplitNumbers(int32_t depth, int32_t ordinal) {
    (void)depth;
    (void)ordinal;
  }
  // A start part: the nesting depth it was last given (0 before).
  virtual int32_t splitDepth() const { return 0; }
  // Any part of a splitter or crossover: its start part.
  virtual Component* splitStart() const { return nullptr; }
  // The loop machine's placement in the rack: 1 after the metronome, 2
  // before the preset volume; 0 for other components.
  virtual int32_t loopPlacement() const { return 0; }
  virtual void setLoopPlacement(int32_t mode) { (void)mode; }
  // Components the rack inserts behind this one when it is inserted.
  virtual bool wantsAutoInserts() const { return false; }
  virtual uint32_t autoInsertType(int32_t index) const {
    (void)index;
    return 0;
  }
  virtual int32_t autoInsertCount() const { return 0; }
  virtual void setUpAutoInsert(int32_t index, Component* component) {
    (void)index;
    (void)component;
  }

  // --- Audio half -----------------------------------------------------------------

  // The audio half of the type for the rack (null: the type has none).
  virtual std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) {
    (void)rack;
    return nullptr;
  }
  // audio := createAudio(rack); the audio half's owner is this component
  // and it gets the owning database. Once; later calls do nothing.
  void createAudioHalf(VL::ORA::DB::Rack* rack = nullptr);
  // The rack's first configuration of a component: setRack (when given),
  // createAudioHalf, initializeAudio, the audio half's initialize and
  // initializeMore. Nothing when already configured.
  void configure(VL::ORA::DB::Rack* rack = nullptr);
  ComponentAudioBase* audio() const { return audio_.get(); }
  bool hasAudio() const { return audio_ != nullptr; }
  // The audio half's DSP object has been initialised.
  bool isConfigured() const { return audioInitialized_; }
  virtual void initializeAudio();
  virtual void releaseAudio();
  // Called by every parameter after its value or default was set (on the
  // thread that set it); passes it to the audio half.
  virtual void parameterValueChanged(ParameterBase& parameter);
  virtual void loadInitPreset();

  // --- Rack and list ----------------------------------------------------------------

  // Stores the rack; without a list yet, the component lies in the rack's
  // own list.
  void setRack(VL::ORA::DB::Rack* rack);
  VL::ORA::DB::Rack* rack() const { return rack_; }
  void setContainer(ComponentList* container) {
    if (container != container_) container_ = container;
  }
  ComponentList* container() const { return container_; }
  // The component whose list this component lies in (null in the rack's
  // own list).
  Component* containerComponent() const;
  bool isInSubContainer() const;
  // The list is the one of the rack's global-effects component (99000).
  bool isInGlobalFx() const;
  // The rack's own list or the global effects' list: where host
  // automation reaches.
  bool isInTopLevelList() const;

  // A component list's notifications: aboutToBeAdded and attachToRack
  // around a link, detachFromRack and removedFromContainer around an
  // unlink, aboutToBeMoved and followContainerPower around a move.
  virtual void aboutToBeAdded();
  virtual void attachToRack();
  virtual void detachFromRack();
  virtual void removedFromContainer() {}
  virtual void aboutToBeMoved() {}
  // Follows the power of the list's component (or of the rack): see the
  // source.
  virtual void followContainerPower();

  // --- Processing ---------------------------------------------------------------------

  // The audio rack's process lists: set while a list holds the component.
  virtual void enterProcessingList();
  virtual void leaveProcessingList() { inProcessingList_.store(false); }
  virtual bool inProcessingList() const { return inProcessingList_.load(); }
  virtual bool notInProcessingList() const { return !inProcessingList(); }
  // After a list swap, for a component no longer processed: no live copy,
  // switched off, the DSP object released.
  virtual void detachFromProcessing();

  // --- Power ----------------------------------------------------------------------------

  virtual void switchAudioOff();
  virtual void switchAudioOn();
  // A forced off that overrides the power switch (enclosing containers, the
  // instrument): the audio half remembers the suspension before; suspend
  // switches a running DSP object off without fade, resume starts one that
  // does not run as "Pwr" says.
  virtual void suspend();
  virtual void resume();
  // No audio half, no DSP object, or the DSP object (the live copy while
  // processed) neither fading nor active.
  virtual bool isOff() const;
  virtual bool isSuspended() const { return audio_ != nullptr && audio_->isSuspended(); }
  // An on/off switch, an audio half, and "Pwr" on.
  bool isPowered() const;

  // --- Stereo -------------------------------------------------------------------------

  // "CASSt" when stereo-switchable, else empty.
  virtual std::string stereoParameterId() const;
  virtual bool isStereo() const;
  virtual void setStereo(bool on);

  // --- View -----------------------------------------------------------------------------

  virtual int32_t viewMode() const { return viewMode_; }
  int32_t storedViewMode() const { return storedViewMode_; }
  // Mode 4 ("choose") takes, while no view is chosen yet, the first view the
  // type has in the order mid, big, small; other modes are taken as they
  // are, with the stored view the type's mid (else big) view.
  void setViewMode(int32_t mode);
  // The panel's writer: a different view marks the document modified
  // (never for a fixed component); `remember` keeps the view before (unless
  // small) as the stored one.
  void changeViewMode(int32_t mode, bool remember);
  void restoreStoredViewMode();
  virtual bool hasSmallView() const { return false; }
  virtual bool hasMidView() const { return false; }
  virtual bool hasBigView() const { return false; }
  virtual bool hasSmallUI() const { return hasSmallView(); }
  virtual bool hasMidUI() const { return hasMidView(); }
  virtual bool hasBigUI() const { return hasBigView(); }
  virtual bool isVisible() const { return visible_; }
  virtual void setVisible(bool visible) { visible_ = visible; }
  // The panel: the first one createPanel made, kept from then on. While
  // there is none (the type has no panel yet), each call asks again; an
  // exception of createPanel leaves no panel and passes on. Null while the
  // component is being destroyed.
  ComponentPanel* panel();
  bool hasPanel() const { return panel_ != nullptr; }
  // Asks the process-wide panel maker (null without one).
  virtual std::unique_ptr<ComponentPanel> createPanel();

  // --- Component preset names ---------------------------------------------------------

  uint32_t packId() const { return templatePack_; }
  const std::string& templateName() const { return templateName_; }
  const std::string& templateBank() const { return templateBank_; }
  const std::string& saveBank() const { return saveBank_; }
  void setSaveBank(const std::string& bank) { saveBank_ = bank; }
  void setTemplateNames(const std::string& name, const std::string& bank, uint32_t pack);
  bool presetLoading() const { return presetLoading_; }

  // --- State ----------------------------------------------------------------------------

  // The "component" element ("name", "id", "uuid"; "component-gui" with
  // "view"; "component-audio") appended to `parent`.
  virtual VL::GP::XmlNode writeXml(VL::GP::XmlNode& parent) const;
  // Reads a "component" element (another name is ignored); without
  // "component-gui" and its "view" nothing is changed.
  virtual void readXml(const VL::GP::XmlNode& element);
  // The component chunk (version 4); throws ChunkBlockError when the
  // stream fails. True.
  virtual bool writeChunk(VL::GP::Stream& stream) const;
  // Reads versions 1 to 4 (a version 3 name is UTF-16; version 1 has no
  // uuid); false when the block or the audio chunk is bad or the block is
  // cut short, and then nothing has changed.
  virtual bool readChunk(VL::GP::Stream& stream);
  // Whether readChunk would read the chunk at the stream's position:
  // nothing of the component changes, the stream moves past the block. A
  // type that wraps the base chunk in its own block checks the wrapping.
  virtual bool checkChunk(VL::GP::Stream& stream);
  // The chunk a copy to the clipboard carries, and its read into the pasted
  // component (`end`: where the copy's data ends in the stream). A
  // component with more than its chunk (a container's children) adds it
  // behind the chunk.
  virtual bool writeChunkForCopy(VL::GP::Stream& stream) const { return writeChunk(stream); }
  virtual bool readChunkFromCopy(VL::GP::Stream& stream, int64_t end) {
    (void)end;
    return readChunk(stream);
  }
  // A component preset: the audio half's part, switched on, the name from
  // "preset-name", stereo when the rack's input is.
  virtual void readPresetXml(const VL::GP::XmlNode& element);
  virtual void writePresetXml(VL::GP::XmlNode& element) const;
  // A component chunk applied as a preset: view and uuid stay.
  virtual bool readChunkKeepView(VL::GP::Stream& stream);
  // The chunk form of a component preset (a stored preset of format 0):
  // the component chunk, read keeping the view. A type whose preset holds
  // more than its own chunk (the cabinet head's sub-cabinets) reads and
  // writes the rest behind it.
  virtual bool readPresetChunk(VL::GP::Stream& stream) { return readChunkKeepView(stream); }
  virtual void writePresetChunk(VL::GP::Stream& stream) const { writeChunk(stream); }
  // State a few fixed components keep in the rack preset apart from their
  // own (the metronome's tempo and signature); the base keeps nothing and
  // writes (reads past) one empty block.
  virtual void readPresetPartXml(const VL::GP::XmlNode& element) { (void)element; }
  virtual void writePresetPartXml(VL::GP::XmlNode& element) const { (void)element; }
  virtual bool readPresetPartChunk(VL::GP::Stream& stream, uint32_t version);
  virtual void writePresetPartChunk(VL::GP::Stream& stream) const;
  // A stored component preset (format 0: a component chunk; 1: an XML
  // document, as an XML block or plain text); the template name becomes
  // the record's name. False when the data cannot be read, and then
  // nothing has changed.
  bool loadState(const ComponentStateRecord& record);
  // Whether loadState would read the record, found without changing
  // anything: the checks a step runs before it records a load.
  bool checkState(const ComponentStateRecord& record);
  // Component preset data: a u32 format number (little-endian) and the
  // form. 4: an XML document whose root "component-preset" holds the
  // audio half's part; 1: an XML document whose root's first child element
  // is the preset; 2: a chunk block holding an XML document (as format 1).
  // Other numbers are refused: false, nothing changed.
  bool applyPresetData(const std::vector<uint8_t>& data);
  // Format 4 of the preset data, with "preset-name" when given.
  std::vector<uint8_t> presetData(const std::string& presetName = std::string()) const;

  void databaseChanged() override;

  // Links of the list the component lies in (maintained by the list).
  Component* previous = nullptr;
  Component* next = nullptr;

 private:
  void readPresetXmlElement(const VL::GP::XmlNode& element);
  void markModified() const;
  void tellPanelView();

  Uuid uuid_{};
  std::unique_ptr<ComponentAudioBase> audio_;
  std::unique_ptr<ComponentPanel> panel_;
  bool destroying_ = false;
  bool audioInitialized_ = false;
  int32_t serial_ = -1;
  int32_t viewMode_ = kViewUnchosen;
  int32_t storedViewMode_ = kViewUnchosen;
  VL::ORA::DB::Rack* rack_ = nullptr;
  ComponentList* container_ = nullptr;
  bool visible_ = true;
  std::atomic<bool> inProcessingList_{false};
  bool adoptStoredUuid_ = true;
  bool presetLoading_ = false;
  uint32_t templatePack_ = kPackUndefined;
  std::string templateName_;
  std::string templateBank_;
  std::string saveBank_;
};

// What readComponentData collects from a stored container: the type ids of
// its components and the cabinet numbers some of them play.
struct ComponentDataSets {
  std::set<int32_t> componentIds;
  // "Matched Cabinet" (88000) and "Rurudoz Azaruzu Rur" (156000).
  std::set<int32_t> cabinets;
  std::set<int32_t> secondCabinets;
  // "Vezezar Azov" (100000): setup numbers that are not negative.
  std::set<int32_t> setups;
  // "Zevadiz Udov Eva" (119000): the cabinets of its channels.
  std::set<int32_t> channelCabinets;
};

// The components' own readers of those numbers from their "component-data"
// element (the component types provide them; an empty one reads nothing).
struct ComponentDataReaders {
  std::function<int32_t(const VL::GP::XmlNode&)> matchedCabinet;
  std::function<int32_t(const VL::GP::XmlNode&)> secondCabinet;
  std::function<int32_t(const VL::GP::XmlNode&)> setup;
  std::function<void(const VL::GP::XmlNode&, std::set<int32_t>&)> channelCabinets;
};

// Finds the first "component-data" element in a depth-first walk that
// starts at `element` itself; for it and every following sibling element:
// its "component-id" (0 when missing) into the id set, and the numbers of
// the four types above through their readers. True.
bool readComponentData(const VL::GP::XmlNode& element, ComponentDataSets& sets, const ComponentDataReaders& readers);
// The same with the readers the component types registered.
bool readComponentData(const VL::GP::XmlNode& element, ComponentDataSets& sets);

// The component types register their readers when the component registry
// starts (a reader left empty keeps the one registered before); the rack
// and preset scans use them. Any thread.
void registerComponentDataReaders(const ComponentDataReaders& readers);
ComponentDataReaders registeredComponentDataReaders();

}  // namespace VL::ORA::COMP
