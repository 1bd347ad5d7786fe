#pragma once

// Walking and editing a sound container tree from outside the item
// classes: non-owning typed handles, the accessor operations on items
// through handles, and breadth-first iterators that yield the items of one
// kind below a start item.
//
// Handles are plain pointers, valid within one operation: they keep nothing
// alive and become invalid when the tree is reloaded or destroyed. Every
// operation accepts null handles and then does nothing and answers null, 0,
// an empty string, 0xFFFFFFFF or false. None of them saves.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/inplace_function.h"
#include "presets/container/items.h"
#include "presets/container/sound_info_data.h"

namespace VL::GP {
class Stream;
}

namespace VL::SOUND {

class ItemHandle {
 public:
  ItemHandle() = default;
  explicit ItemHandle(Item* item) : item_(item) {}
  virtual ~ItemHandle() = default;
  Item* get() const { return item_; }
  Item* operator->() const { return item_; }

 protected:
  Item* item_ = nullptr;
};

class HItem : public ItemHandle {
 public:
  HItem() = default;
  explicit HItem(Item* item) : ItemHandle(item) {}
  bool isValid() const { return item_ != nullptr; }
  explicit operator bool() const { return isValid(); }
};

// A handle typed to one kind: made from an HItem it keeps the item only when
// the item is of that kind (so a null handle tells the kind apart while
// walking); made from a raw pointer it stores the pointer unchecked.
template <uint32_t Type>
class HTyped : public HItem {
 public:
  static constexpr uint32_t kType = Type;
  HTyped() = default;
  explicit HTyped(Item* item) : HItem(item) {}
  explicit HTyped(const HItem& item)
      : HItem(item.get() != nullptr && item.get()->isA(Type, kDomainVLSD) ? item.get() : nullptr) {}
};

using HModule = HTyped<ItemType::Module>;
using HModuleBank = HTyped<ItemType::ModuleBank>;
using HPreset = HTyped<ItemType::Preset>;
// Also picture items, which derive from binary chunk items.
using HBinaryChunkItem = HTyped<ItemType::BinaryChunkItem>;

// Hands a chunk's stored bytes to the caller on a rewound little-endian
// stream, once.
using ChunkStreamReader = vl::inplace_function<bool(VL::GP::Stream&), 32>;

class ItemAccessor {
 public:
  virtual ~ItemAccessor() = default;

  HBinaryChunkItem appendBinaryChunk(HItem parent) const;
  HModule appendModule(HItem parent) const;
  HModuleBank appendModuleBank(HItem parent) const;
  HPreset appendPreset(HItem parent) const;

  std::string moduleBankName(HModuleBank bank) const;
  bool setModuleBankName(HModuleBank bank, const std::string& name) const;
  // The sound name of the module's sound information; empty when it is
  // missing or not loaded.
  std::string moduleName(HModule module) const;
  // Sets the sound name of a module's or a preset's sound information.
  bool setItemName(HItem item, const std::string& name) const;
  bool setModuleComponentType(HModule module, uint32_t componentTypeId) const;

  // The preset's sound information as a record; empty when the preset or
  // its sound-information item is missing or not loaded.
  std::optional<SoundInfoData> presetSoundInfo(HPreset preset) const;
  // Stores the record into the preset's sound-information item (which keeps
  // its user-set values); false when there is none or it is not loaded.
  bool setPresetSoundInfo(HPreset preset, const SoundInfoData& data) const;
  const ControllerAssignmentList* presetControllerAssignments(HPreset preset) const;

  // The bank's first direct child whose module name equals the name, byte
  // for byte (no kind check); null when none.
  HModule findModule(HModuleBank bank, const std::string& name) const;
  HModule moduleAt(HModuleBank bank, uint32_t index) const;
  uint32_t indexOfChild(HItem parent, HItem child) const;
  uint32_t childCount(HItem item) const;
  bool deleteChild(HItem child, HItem parent) const;
  // Moves the child to the position within its parent's list; false when
  // it is not a child or the position is not below the child count.
  bool moveChild(HItem parent, HItem child, uint32_t position) const;

  bool readBinaryChunk(HBinaryChunkItem chunk, const ChunkStreamReader& reader) const;
  bool readModuleChunk(HModule module, const ChunkStreamReader& reader) const;
  bool readPresetChunk(HPreset preset, const ChunkStreamReader& reader) const;
  // Binds a writer to the chunk: deferred runs it at each save, immediate
  // runs it now into held bytes.
  bool writeBinaryChunk(HBinaryChunkItem chunk, ChunkWriter writer, bool deferred) const;
  bool writeModuleChunk(HModule module, ChunkWriter writer, bool deferred) const;
  bool writePresetChunk(HPreset preset, ChunkWriter writer, bool deferred) const;

  // The payload chunk of a module (under its key-1 encryption item) and
  // the preset chunk of a preset; null when there is none.
  static Item* modulePayloadChunk(Item* module);
  static PresetChunkItem* presetChunkItem(Item* preset);
};

// Breadth-first over the items below a start item (never the start item
// itself), children in stored order, yielding those of the handle's kind.
// A maximum depth of 1 yields direct children only; all ones walks the whole
// subtree. The tree must not change while an iterator is in use.
template <class T>
class ItemIterator : public ItemAccessor {
 public:
  static constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

  explicit ItemIterator(HItem start, uint32_t maximumDepth = kNoLimit) : maximumDepth_(maximumDepth) {
    start_ = {start.get(), 0};
    expand(start_);
    advance();
  }
  const T& current() const { return current_; }
  void next() { advance(); }

 private:
  using Entry = std::pair<Item*, uint32_t>;

  void expand(const Entry& entry) {
    if (entry.first == nullptr || entry.second >= maximumDepth_) return;
    const uint32_t count = entry.first->childCount();
    for (uint32_t i = 0; i < count; ++i) queue_.emplace_back(entry.first->childAt(i), entry.second + 1);
  }

  void advance() {
    if (start_.first == nullptr) return;
    while (!queue_.empty()) {
      const Entry entry = queue_.front();
      queue_.pop_front();
      expand(entry);
      T handle{HItem(entry.first)};
      if (handle.isValid()) {
        current_ = handle;
        currentEntry_ = entry;
        return;
      }
    }
    current_ = T();
    currentEntry_ = {nullptr, 0};
  }

  uint32_t maximumDepth_;
  std::deque<Entry> queue_;
  T current_;
  Entry currentEntry_{nullptr, 0};
  Entry start_{nullptr, 0};
};

}  // namespace VL::SOUND
