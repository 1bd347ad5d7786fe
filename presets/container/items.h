#pragma once

// The item tree of a sound container: `Item`, the `Container` that holds an
// item's children under u32 keys in insertion order, and the 22 item types
// with their default children and the rules by which they accept children.
//
// Every item type is named by (type number, domain 'VLSD'). A tree is used by
// one thread at a time; items are made through the process-wide item factory
// (sound_library.h), which must be installed before the first item is made.
// An item owns its children (and a subtree item its hidden root); the root
// is owned by whoever holds it.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/base/audio_block.h"
#include "platform/identifiers.h"
#include "platform/inplace_function.h"
#include "presets/container/item_format.h"

namespace VL::GP {
class Stream;
}

namespace VL::SOUND {

class Item;

// An item's description of itself: (key, value) pairs of 8-bit texts in the
// order the item reports them; a key may repeat. An in-memory view only.
using PropertyList = std::vector<std::pair<std::string, std::string>>;
// The value of the first pair with that key; null when there is none.
const std::string* findProperty(const PropertyList& list, const std::string& key);

// Type numbers.
namespace ItemType {
constexpr uint32_t Item = 1;
constexpr uint32_t Bank = 100;
constexpr uint32_t Preset = 101;
constexpr uint32_t BankContainer = 102;
constexpr uint32_t PresetContainer = 103;
constexpr uint32_t BinaryChunkItem = 104;
constexpr uint32_t Authorization = 106;
constexpr uint32_t SoundInfoItem = 108;
constexpr uint32_t PresetChunkItem = 109;
constexpr uint32_t ExternalFileReference = 110;
constexpr uint32_t Resources = 111;
constexpr uint32_t AudioSampleItem = 112;
constexpr uint32_t InternalResourceReferenceItem = 113;
constexpr uint32_t PictureItem = 114;
constexpr uint32_t SubtreeItem = 115;
constexpr uint32_t EncryptionItem = 116;
constexpr uint32_t AppSpecific = 117;
constexpr uint32_t RepositoryRoot = 118;
constexpr uint32_t AutomationParameters = 120;
constexpr uint32_t ControllerAssignments = 121;
constexpr uint32_t Module = 122;
constexpr uint32_t ModuleBank = 123;
}  // namespace ItemType

// The children of one item: (key, owned child) entries in insertion order.
// Keys are unique; a key names a child, it is not a position.
class Container {
 public:
  struct Entry {
    uint32_t key;
    std::unique_ptr<Item> child;
  };

  Container() = default;
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;
  virtual ~Container();

  // Takes ownership and appends; false (the caller keeps the item) when the
  // key is taken or the item is null. The child's parent is not set here.
  bool attach(uint32_t key, Item* child);
  // Gives up ownership of the entry holding this item; false when none does.
  bool detach(Item* child);
  // Deletes every child.
  void clear();

  std::size_t size() const { return entries_.size(); }
  const std::vector<Entry>& entries() const { return entries_; }
  Item* find(uint32_t key) const;
  // -1 when the item is not held.
  int64_t indexOf(const Item* child) const;
  // Moves the entry of `child` to position `index`; false when the child is
  // not held or the index is not below size().
  bool moveEntry(const Item* child, std::size_t index);

 private:
  std::vector<Entry> entries_;
};

// Produces a chunk's bytes on the stream at a save; false fails the save.
using ChunkWriter = vl::inplace_function<bool(VL::GP::Stream&), 32>;
// Consumes a chunk's `length` bytes from the stream at a load.
using ChunkReader = vl::inplace_function<bool(VL::GP::Stream&, uint64_t), 32>;

// The opaque bytes of a chunk item: held bytes, or a writer bound to produce
// them at the next save, or handed to a read observer at the load.
class BinaryChunk {
 public:
  BinaryChunk() = default;
  // Copies the held bytes; callbacks and the hand-over are not copied.
  BinaryChunk(const BinaryChunk& other);
  BinaryChunk& operator=(const BinaryChunk&) = delete;

  // u32 1, u64 n, n bytes.
  bool read(VL::GP::Stream& stream, ReadContext& context, int64_t end);
  bool write(VL::GP::Stream& stream, WriteContext& context);

  // Deferred: drops the held bytes and keeps the writer for the next save,
  // where it runs once (a writer that fails stays bound). Immediate: drops
  // the held bytes and runs the writer now into held bytes; false when it is
  // empty or fails.
  bool setWriter(ChunkWriter writer, bool deferred);
  void setReader(ChunkReader reader) { reader_ = std::move(reader); }

  const std::vector<uint8_t>& bytes() const { return data_; }
  void setBytes(std::vector<uint8_t> bytes);
  bool hasWriter() const { return static_cast<bool>(writer_); }
  bool handedOver() const { return handedOver_; }

 private:
  std::vector<uint8_t> data_;
  ChunkWriter writer_;
  ChunkReader reader_;
  bool handedOver_ = false;
};

// A binary chunk with a version word before it and a value after it.
class PresetChunk : public BinaryChunk {
 public:
  bool read(VL::GP::Stream& stream, ReadContext& context, int64_t end);
  bool write(VL::GP::Stream& stream, WriteContext& context);
  uint32_t trailingValue = 0;
};

#define VL_SOUND_ITEM_CLASS(Class, Base)                                                  \
 public:                                                                                  \
  static constexpr uint32_t kType = ItemType::Class;                                      \
  uint32_t typeNumber() const override { return kType; }                                  \
  const std::string& typeName() const override;                                           \
  bool isA(uint32_t type, uint32_t domain) const override {                               \
    return (type == kType && domain == kDomainVLSD) || Base::isA(type, domain);           \
  }                                                                                       \
  std::unique_ptr<Item> clone() const override { return std::make_unique<Class>(*this); } \
  uint32_t writeFrames(VL::GP::Stream& stream, WriteContext& context) override;           \
  uint32_t readFrames(VL::GP::Stream& stream, ReadContext& context) override;

#define VL_SOUND_ITEM_PROPERTIES void getProperties(PropertyList& list) const override;

class Item {
 public:
  static constexpr uint32_t kType = ItemType::Item;
  // Bit 0 of the flags: the item's class frames were skipped at the load.
  static constexpr uint32_t kPayloadNotLoaded = 1;

  Item();
  // A deep copy: the source's flags, a new UUID, clones of every child under
  // the same keys in the same order. The copy is in no parent's list.
  Item(const Item& other);
  Item& operator=(const Item&) = delete;
  virtual ~Item();

  virtual uint32_t domain() const { return kDomainVLSD; }
  virtual uint32_t typeNumber() const { return kType; }
  uint32_t type() const { return typeNumber(); }
  virtual const std::string& typeName() const;
  virtual bool isA(uint32_t type, uint32_t domain) const { return type == kType && domain == kDomainVLSD; }
  virtual std::unique_ptr<Item> clone() const { return std::make_unique<Item>(*this); }
  // Takes ownership of an accepted child; a refused one stays the caller's.
  virtual bool addChild(Item* child);
  virtual uint32_t childCount() const { return static_cast<uint32_t>(children_->size()); }
  virtual uint32_t writeFrames(VL::GP::Stream& stream, WriteContext& context);
  virtual uint32_t readFrames(VL::GP::Stream& stream, ReadContext& context);
  // Appends the item's fields as properties; the plain item has none.
  virtual void getProperties(PropertyList& list) const;
  // Sets fields from such a list; only the sound-information item reads any.
  virtual void setProperties(const PropertyList& list);
  virtual void onWriteBegin(VL::GP::Stream& stream, WriteContext& context);
  virtual void onWriteEnd(VL::GP::Stream& stream, WriteContext& context);
  virtual void onReadBegin(VL::GP::Stream& stream, ReadContext& context);
  virtual void onReadEnd(VL::GP::Stream& stream, ReadContext& context);
  virtual void onWriteChildrenBegin(VL::GP::Stream& stream, WriteContext& context);
  virtual void onWriteChildrenEnd(VL::GP::Stream& stream, WriteContext& context);
  virtual void onReadChildrenBegin(VL::GP::Stream& stream, ReadContext& context);
  virtual void onReadChildrenEnd(VL::GP::Stream& stream, ReadContext& context);

  Item* parent() const { return parent_; }
  Container& children() { return *children_; }
  const Container& children() const { return *children_; }
  uint32_t flags() const { return flags_; }
  void setFlags(uint32_t flags) { flags_ = flags; }
  bool payloadNotLoaded() const { return (flags_ & kPayloadNotLoaded) != 0; }
  const VL::GP::Uuid& uuid() const { return uuid_; }
  void setUuid(const VL::GP::Uuid& uuid) { uuid_ = uuid; }

  // The smallest key from start whose entry is absent; 0xFFFFFFFF when
  // every key up to 0xFFFFFFFE is taken.
  uint32_t firstFreeKey(uint32_t start) const;
  Item* childAt(uint32_t position) const;
  Item* childByKey(uint32_t key) const { return children_->find(key); }
  int32_t keyOf(const Item* child) const;
  // 0xFFFFFFFF when it is not a child.
  uint32_t positionOf(const Item* child) const;
  // Attaches a child under a given key and sets its parent; false (the
  // caller keeps it) for a null item, key 0xFFFFFFFF or a taken key.
  bool attachChild(uint32_t key, Item* child);
  // A new item from the current factory offered to addChild; null when the
  // factory has none or the item is refused (then it is destroyed).
  Item* createChild(uint32_t type, uint32_t domain = kDomainVLSD);
  // Moves the item under another parent keeping its key (any free key when
  // it had none). Null detaches it: the caller owns it then. A refused move
  // leaves the item where it was and answers false.
  bool moveTo(Item* newParent);
  // Reads the class frames that a load deferred, for this item and its
  // descendants down to `depth` levels; 14 when the item is deferred but
  // the context has no record of it.
  uint32_t loadDeferredContent(VL::GP::Stream& stream, ReadContext& context, uint32_t depth);

 protected:
  static void setParent(Item* child, Item* parent) { child->parent_ = parent; }
  // Attaches a default child under a fixed key, destroying it when refused.
  void attachDefault(uint32_t key, std::unique_ptr<Item> child);

  friend class Container;
  friend uint32_t readItem(Item&, VL::GP::Stream&, ReadContext&);
  friend uint32_t readChildren(Item&, VL::GP::Stream&, ReadContext&);

  Item* parent_ = nullptr;
  std::unique_ptr<Container> children_;
  uint32_t flags_ = 0;
  VL::GP::Uuid uuid_;
};

// The opaque level of presets, modules and repository roots.
class Authorization : public Item {
  VL_SOUND_ITEM_CLASS(Authorization, Item)
 public:
  Authorization();
  // The level's payload as read (u32 1 for an item made here).
  std::vector<uint8_t> levelBytes;
};

class SoundInfoItem : public Item {
  VL_SOUND_ITEM_CLASS(SoundInfoItem, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
  void setProperties(const PropertyList& list) override;

 public:
  SoundInfo info;
};

class ControllerAssignments : public Item {
  VL_SOUND_ITEM_CLASS(ControllerAssignments, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  ControllerAssignmentList groups;
};

class BinaryChunkItem : public Item {
  VL_SOUND_ITEM_CLASS(BinaryChunkItem, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  BinaryChunk chunk;
  // The u32 after the chunk, written back as read (0 for a new item).
  uint32_t chunkWord = 0;
  bool holdsData = false;
  // Marks the item as holding data and binds the writer to its chunk.
  bool setWriter(ChunkWriter writer, bool deferred);
};

class PresetChunkItem : public Item {
  VL_SOUND_ITEM_CLASS(PresetChunkItem, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  PresetChunk chunk;
  uint32_t chunkWord = 0;
};

class SubtreeItem : public Item {
  VL_SOUND_ITEM_CLASS(SubtreeItem, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  SubtreeItem();
  SubtreeItem(const SubtreeItem& other);

  Item& hiddenRoot() { return *hiddenRoot_; }
  const Item& hiddenRoot() const { return *hiddenRoot_; }
  // Moves every visible child under the hidden root, keeping keys; false at
  // the first that cannot move.
  bool hideChildren();
  // The reverse.
  bool showChildren();
  virtual bool setPacked(bool packed);
  bool isPacked() const { return packed_; }
  virtual bool expandsOnRead() const { return true; }
  // FastLZ with the level chosen by the length.
  virtual std::size_t compress(const uint8_t* source, std::size_t length, uint8_t* destination) const;
  virtual std::size_t decompress(const uint8_t* source, std::size_t length, uint8_t* destination,
                                 std::size_t capacity) const;
  // Reads the hidden subtree from the packed bytes kept at the load.
  uint32_t expand(ReadContext& context);

  bool holdsPackedData() const { return !packedData_.empty(); }
  uint32_t packedSize() const { return packedSize_; }
  uint32_t unpackedSize() const { return unpackedSize_; }

 protected:
  std::unique_ptr<Item> hiddenRoot_;
  bool packed_ = true;
  std::vector<uint8_t> packedData_;
  uint32_t packedSize_ = 0;
  uint32_t unpackedSize_ = 0;
};

class EncryptionItem : public SubtreeItem {
  VL_SOUND_ITEM_CLASS(EncryptionItem, SubtreeItem)
 public:
  EncryptionItem();
  EncryptionItem(const EncryptionItem& other);
  bool setPacked(bool packed) override;
  // Enciphered packed bytes are kept opaque, never expanded.
  bool expandsOnRead() const override { return false; }
  uint8_t contentEnciphered = 0;
};

class AppSpecific : public SubtreeItem {
  VL_SOUND_ITEM_CLASS(AppSpecific, SubtreeItem)
 public:
  AppSpecific();
  AppSpecific(const AppSpecific& other);
  void onWriteBegin(VL::GP::Stream& stream, WriteContext& context) override;
  void onWriteEnd(VL::GP::Stream& stream, WriteContext& context) override;
  void onReadEnd(VL::GP::Stream& stream, ReadContext& context) override;
  uint32_t appId = 0;
  VersionRecord appVersion;
};

class Preset : public Authorization {
  VL_SOUND_ITEM_CLASS(Preset, Authorization)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  // Sound info (key 0), controller assignments (key 2), encryption item
  // (key 1) holding the preset chunk under key 0.
  Preset();
  Preset(const Preset&) = default;
  uint8_t factoryFlag = 0;
  uint32_t authoringApp = 0;
  VersionRecord authoringAppVersion;
};

class Module : public Authorization {
  VL_SOUND_ITEM_CLASS(Module, Authorization)
 public:
  // Sound info (key 0), encryption item (key 1) holding the module's binary
  // chunk under key 0.
  Module();
  Module(const Module&) = default;
  uint32_t authoringApp = 0;
  VersionRecord authoringAppVersion;
  uint32_t componentTypeId = 0;
};

class RepositoryRoot : public Authorization {
  VL_SOUND_ITEM_CLASS(RepositoryRoot, Authorization)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  RepositoryRoot();
  // Keeps the version, magic and type; the reference starts empty.
  RepositoryRoot(const RepositoryRoot& other);
  uint32_t libraryVersion;
  uint32_t repositoryMagic = 0;
  uint32_t repositoryVersion = 0;
  uint32_t repositoryType = 1;
  VL::GP::Uuid referencedItemUuid{};
  FileReference reference;
  uint32_t shareCount = 0;
};

class PresetContainer : public Item {
  VL_SOUND_ITEM_CLASS(PresetContainer, Item)
 public:
  // Presets only, from key 100.
  bool addChild(Item* child) override;
  uint32_t presetCount() const { return childCount(); }
  Preset* createPreset();
};

class Bank : public Item {
  VL_SOUND_ITEM_CLASS(Bank, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  // A preset container under key 0.
  Bank();
  Bank(const Bank&) = default;
  // Presets go into the key-0 preset container.
  bool addChild(Item* child) override;
  Preset* createPreset();
  std::string bankName;
};

class BankContainer : public Item {
  VL_SOUND_ITEM_CLASS(BankContainer, Item)
 public:
  // Banks only, from key 100.
  bool addChild(Item* child) override;
  Bank* createBank();
  uint32_t value = 0xFFFFFFFFu;
};

class ExternalFileReference : public Item {
  VL_SOUND_ITEM_CLASS(ExternalFileReference, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  FileReference reference;
};

class Resources : public Item {
  VL_SOUND_ITEM_CLASS(Resources, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  // Groups for samples (100), pictures (101) and other binaries (102).
  Resources();
  Resources(const Resources&) = default;
  bool addChild(Item* child) override;
};

class AudioSampleItem : public Item {
  VL_SOUND_ITEM_CLASS(AudioSampleItem, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  AudioSampleItem() = default;
  AudioSampleItem(const AudioSampleItem& other);
  uint32_t sampleRate = 0;
  VL::AB::AudioBlock samples;
};

class InternalResourceReferenceItem : public Item {
  VL_SOUND_ITEM_CLASS(InternalResourceReferenceItem, Item)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  uint32_t resourceType = 0;
  uint32_t refId = 0xFFFFFFFFu;
};

class PictureItem : public BinaryChunkItem {
  VL_SOUND_ITEM_CLASS(PictureItem, BinaryChunkItem)
 public:
  VL_SOUND_ITEM_PROPERTIES
 public:
  uint32_t pictureType = 0;
  std::string fileName;
};

class AutomationParameters : public Item {
  VL_SOUND_ITEM_CLASS(AutomationParameters, Item)
 public:
  std::vector<AutomationParameterEntry> entries;
};

class ModuleBank : public Item {
  VL_SOUND_ITEM_CLASS(ModuleBank, Item)
 public:
  ModuleBank() = default;
  // The copy's name is empty.
  ModuleBank(const ModuleBank& other);
  // Modules only, at the first free key from the child count.
  bool addChild(Item* child) override;
  std::string name;
};

#undef VL_SOUND_ITEM_CLASS
#undef VL_SOUND_ITEM_PROPERTIES

// Makes an item through the current factory, typed; null when the factory
// makes something else.
template <class T>
std::unique_ptr<T> makeItem() {
  ItemFactory* factory = currentItemFactory();
  if (factory == nullptr) factory = soundItemFactory();
  std::unique_ptr<Item> item(factory->createItem(T::kType, kDomainVLSD));
  if (dynamic_cast<T*>(item.get()) == nullptr) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(item.release()));
}

// The factory's item for (type, domain), owned by the caller.
std::unique_ptr<Item> makeItem(uint32_t type, uint32_t domain = kDomainVLSD);

}  // namespace VL::SOUND
