#include "presets/container/items.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/fastlz.h"
#include "platform/stream.h"

namespace VL::SOUND {

using VL::GP::Stream;

namespace {

// Starts a class frame: u64 placeholder, domain, type number, frame version.
int64_t beginFrame(Stream& stream, uint32_t type) {
  const int64_t at = stream.tell();
  stream.writeUInt64(0);
  stream.writeUInt32(kDomainVLSD);
  stream.writeUInt32(type);
  stream.writeUInt32(1);
  return at;
}

// Fills the frame's size; a stream that failed on the way fails the level.
uint32_t endFrame(Stream& stream, int64_t at, uint32_t result) {
  patchSize(stream, at, true);
  if (succeeded(result) && !stream.good()) return Result::BadData;
  return result;
}

// Reads a level's 20 header bytes; the frame must lie inside the record.
uint32_t readLevelHeader(Stream& stream, const ReadContext& context, int64_t& end, uint64_t minimum = 20) {
  const int64_t start = stream.tell();
  const uint64_t size = stream.readUInt64();
  stream.readUInt32();
  stream.readUInt32();
  stream.readUInt32();
  if (!stream.good() || start < 0 || size < minimum) return Result::BadData;
  if (context.recordEnd >= 0 && size > uint64_t(std::max<int64_t>(0, context.recordEnd - start)))
    return Result::BadData;
  end = start + static_cast<int64_t>(size);
  return Result::Ok;
}

// The level's payload version: 8 when the stream is short, 6 when it is not
// one of the accepted values.
uint32_t readPayloadVersion(Stream& stream, uint32_t highest = 1, uint32_t lowest = 1, uint32_t* version = nullptr) {
  const uint32_t v = stream.readUInt32();
  if (!stream.good()) return Result::BadData;
  if (version != nullptr) *version = v;
  return (v < lowest || v > highest) ? Result::BadVersion : Result::Ok;
}

// A level must not have read past its frame's end.
uint32_t finishLevel(Stream& stream, int64_t end) {
  if (!stream.good() || stream.tell() > end) return Result::BadData;
  return Result::Ok;
}

// The level of the binary and preset chunk items: payload version 1, the
// chunk, and the word after it. `base` writes or reads the levels below.
template <class Chunk, class Base>
uint32_t writeChunkLevel(Stream& stream, WriteContext& context, uint32_t type, Chunk& chunk, uint32_t chunkWord,
                         Base&& base) {
  const int64_t at = beginFrame(stream, type);
  uint32_t r = base();
  if (succeeded(r)) {
    stream.writeUInt32(1);
    if (chunk.write(stream, context))
      stream.writeUInt32(chunkWord);
    else
      r = Result::BadData;
  }
  return endFrame(stream, at, r);
}

template <class Chunk, class Base>
uint32_t readChunkLevel(Stream& stream, ReadContext& context, Chunk& chunk, uint32_t& chunkWord, Base&& base) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = base(); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  if (!chunk.read(stream, context, end)) return Result::BadData;
  chunkWord = stream.readUInt32();
  return finishLevel(stream, end);
}

std::unique_ptr<Item> factoryItem(uint32_t type) { return makeItem(type, kDomainVLSD); }

// A random version-4 UUID for a new item. Trees are made and read by the
// thousand items, so the bytes come from a per-thread generator (SplitMix64,
// 16 bytes of thread-local state: the library also runs inside a loaded
// module, whose static thread-local space is small) seeded once from the
// system's random source rather than from a system call per item.
uint64_t nextRandomWord() {
  thread_local uint64_t state = 0;
  thread_local bool seeded = false;
  if (!seeded) {
    const VL::GP::Uuid seed = VL::GP::generateRandomUuid();
    std::memcpy(&state, seed.data, sizeof state);
    seeded = true;
  }
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

VL::GP::Uuid newItemUuid() {
  VL::GP::Uuid uuid{};
  const uint64_t high = nextRandomWord();
  const uint64_t low = nextRandomWord();
  std::memcpy(uuid.data, &high, 8);
  std::memcpy(uuid.data + 8, &low, 8);
  uuid.data[6] = uint8_t((uuid.data[6] & 0x0F) | 0x40);  // version 4
  uuid.data[8] = uint8_t((uuid.data[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return uuid;
}

}  // namespace

std::unique_ptr<Item> makeItem(uint32_t type, uint32_t domain) {
  ItemFactory* factory = currentItemFactory();
  if (factory == nullptr) factory = soundItemFactory();
  return std::unique_ptr<Item>(factory->createItem(type, domain));
}

// ---------------------------------------------------------------------------
// Container

Container::~Container() { clear(); }

bool Container::attach(uint32_t key, Item* child) {
  if (child == nullptr || find(key) != nullptr) return false;
  entries_.push_back(Entry{key, std::unique_ptr<Item>(child)});
  return true;
}

bool Container::detach(Item* child) {
  const int64_t index = indexOf(child);
  if (index < 0) return false;
  entries_[std::size_t(index)].child.release();
  entries_.erase(entries_.begin() + index);
  return true;
}

void Container::clear() {
  // Children go one by one, so a child's destructor never sees a half-empty
  // list of its parent.
  std::vector<Entry> gone;
  gone.swap(entries_);
  gone.clear();
}

Item* Container::find(uint32_t key) const {
  for (const Entry& e : entries_)
    if (e.key == key) return e.child.get();
  return nullptr;
}

int64_t Container::indexOf(const Item* child) const {
  if (child == nullptr) return -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].child.get() == child) return static_cast<int64_t>(i);
  return -1;
}

bool Container::moveEntry(const Item* child, std::size_t index) {
  const int64_t from = indexOf(child);
  if (from < 0 || index >= entries_.size()) return false;
  Entry entry = std::move(entries_[std::size_t(from)]);
  entries_.erase(entries_.begin() + from);
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
  return true;
}

// ---------------------------------------------------------------------------
// Item

Item::Item() : children_(std::make_unique<Container>()), uuid_(newItemUuid()) {}

Item::Item(const Item& other) : children_(std::make_unique<Container>()), flags_(other.flags_), uuid_(newItemUuid()) {
  for (const Container::Entry& e : other.children_->entries()) {
    std::unique_ptr<Item> copy = e.child->clone();
    Item* raw = copy.get();
    if (children_->attach(e.key, raw)) {
      copy.release();
      raw->parent_ = this;
    }
  }
}

Item::~Item() = default;

const std::string& Item::typeName() const {
  static const std::string name = "Item";
  return name;
}

bool Item::addChild(Item* child) { return attachChild(firstFreeKey(childCount()), child); }

bool Item::attachChild(uint32_t key, Item* child) {
  if (child == nullptr || key == 0xFFFFFFFFu || !children_->attach(key, child)) return false;
  child->parent_ = this;
  return true;
}

void Item::attachDefault(uint32_t key, std::unique_ptr<Item> child) {
  Item* raw = child.get();
  if (raw != nullptr && children_->attach(key, raw)) {
    child.release();
    raw->parent_ = this;
  }
}

uint32_t Item::firstFreeKey(uint32_t start) const {
  std::vector<uint32_t> taken;
  taken.reserve(children_->size());
  for (const Container::Entry& e : children_->entries())
    if (e.key >= start && e.child != nullptr) taken.push_back(e.key);
  std::sort(taken.begin(), taken.end());
  uint64_t k = start;
  for (uint32_t key : taken) {
    if (key > k) break;
    if (key == k) ++k;
  }
  return k >= 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(k);
}

Item* Item::childAt(uint32_t position) const {
  return position < children_->size() ? children_->entries()[position].child.get() : nullptr;
}

int32_t Item::keyOf(const Item* child) const {
  const int64_t index = children_->indexOf(child);
  return index < 0 ? -1 : static_cast<int32_t>(children_->entries()[std::size_t(index)].key);
}

uint32_t Item::positionOf(const Item* child) const {
  const int64_t index = children_->indexOf(child);
  return index < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(index);
}

Item* Item::createChild(uint32_t type, uint32_t domain) {
  std::unique_ptr<Item> child = makeItem(type, domain);
  if (!child || !addChild(child.get())) return nullptr;
  return child.release();
}

bool Item::moveTo(Item* newParent) {
  Item* old = parent_;
  uint32_t key = 0;
  std::size_t oldIndex = 0;
  bool keyed = false;
  if (old != nullptr) {
    const int64_t index = old->children_->indexOf(this);
    if (index < 0) return false;
    oldIndex = std::size_t(index);
    key = old->children_->entries()[oldIndex].key;
    keyed = true;
    old->children_->detach(this);
    parent_ = nullptr;
  }
  if (newParent == nullptr) return true;
  bool moved = false;
  if (!keyed) {
    moved = newParent->addChild(this);
  } else if (newParent->children_->attach(key, this)) {
    parent_ = newParent;
    moved = true;
  }
  if (!moved && old != nullptr) {
    // Back under the old parent, at its old key and place.
    old->children_->attach(key, this);
    old->children_->moveEntry(this, oldIndex);
    parent_ = old;
  }
  return moved;
}

namespace {

template <class Context, class Call>
void notify(Context& context, Call call) {
  if (context.firstObserver != nullptr) call(*context.firstObserver);
  if (context.secondObserver != nullptr) call(*context.secondObserver);
}

}  // namespace

void Item::onWriteBegin(Stream&, WriteContext& c) {
  notify(c, [this](ItemObserver& o) { o.itemBegin(*this); });
}
void Item::onWriteEnd(Stream&, WriteContext& c) {
  notify(c, [this](ItemObserver& o) { o.itemEnd(*this); });
}
void Item::onReadBegin(Stream&, ReadContext& c) {
  notify(c, [this](ItemObserver& o) { o.itemBegin(*this); });
}
void Item::onReadEnd(Stream&, ReadContext& c) {
  notify(c, [this](ItemObserver& o) { o.itemEnd(*this); });
}
void Item::onWriteChildrenBegin(Stream&, WriteContext& c) {
  notify(c, [this](ItemObserver& o) { o.childrenBegin(*this); });
}
void Item::onWriteChildrenEnd(Stream&, WriteContext& c) {
  notify(c, [this](ItemObserver& o) { o.childrenEnd(*this); });
}
void Item::onReadChildrenBegin(Stream&, ReadContext& c) {
  notify(c, [this](ItemObserver& o) { o.childrenBegin(*this); });
}
void Item::onReadChildrenEnd(Stream&, ReadContext& c) {
  notify(c, [this](ItemObserver& o) { o.childrenEnd(*this); });
}

uint32_t Item::writeFrames(Stream& stream, WriteContext&) {
  const int64_t at = beginFrame(stream, kType);
  stream.writeUInt32(1);
  return endFrame(stream, at, Result::Ok);
}

uint32_t Item::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end, 24)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  flags_ &= ~kPayloadNotLoaded;
  return finishLevel(stream, end);
}

uint32_t Item::loadDeferredContent(Stream& stream, ReadContext& context, uint32_t depth) {
  bool loadedNow = false;
  if (payloadNotLoaded()) {
    if (!context.deferredTable) return Result::NoDeferredRecord;
    const auto found = context.deferredTable->find(this);
    if (found == context.deferredTable->end()) return Result::NoDeferredRecord;
    const DeferredRecord record = found->second;
    context.currentDepth = record.depth;
    context.currentHeader = record.header;
    context.maximumDepth = static_cast<int32_t>(depth);
    if (context.shouldLoad(*this)) {
      onReadBegin(stream, context);
      stream.seek(record.position);
      const int64_t savedEnd = context.recordEnd;
      context.recordEnd = record.recordEnd;
      const uint32_t r = readFrames(stream, context);
      context.recordEnd = savedEnd;
      if (!succeeded(r)) return r;
      flags_ &= ~kPayloadNotLoaded;
      loadedNow = true;
    }
  }
  if (depth > 0) {
    onReadChildrenBegin(stream, context);
    for (uint32_t i = 0; i < childCount(); ++i) {
      const uint32_t r = childAt(i)->loadDeferredContent(stream, context, depth - 1);
      if (!succeeded(r)) return r;
    }
    onReadChildrenEnd(stream, context);
  }
  if (loadedNow) onReadEnd(stream, context);
  return Result::Ok;
}

// ---------------------------------------------------------------------------
// Type names

#define VL_SOUND_TYPE_NAME(Class)              \
  const std::string& Class::typeName() const { \
    static const std::string name = #Class;    \
    return name;                               \
  }
VL_SOUND_TYPE_NAME(Authorization)
VL_SOUND_TYPE_NAME(SoundInfoItem)
VL_SOUND_TYPE_NAME(ControllerAssignments)
VL_SOUND_TYPE_NAME(BinaryChunkItem)
VL_SOUND_TYPE_NAME(PresetChunkItem)
VL_SOUND_TYPE_NAME(SubtreeItem)
VL_SOUND_TYPE_NAME(EncryptionItem)
VL_SOUND_TYPE_NAME(AppSpecific)
VL_SOUND_TYPE_NAME(Preset)
VL_SOUND_TYPE_NAME(Module)
VL_SOUND_TYPE_NAME(RepositoryRoot)
VL_SOUND_TYPE_NAME(PresetContainer)
VL_SOUND_TYPE_NAME(Bank)
VL_SOUND_TYPE_NAME(BankContainer)
VL_SOUND_TYPE_NAME(ExternalFileReference)
VL_SOUND_TYPE_NAME(Resources)
VL_SOUND_TYPE_NAME(AudioSampleItem)
VL_SOUND_TYPE_NAME(InternalResourceReferenceItem)
VL_SOUND_TYPE_NAME(PictureItem)
VL_SOUND_TYPE_NAME(AutomationParameters)
VL_SOUND_TYPE_NAME(ModuleBank)
#undef VL_SOUND_TYPE_NAME

// ---------------------------------------------------------------------------
// Binary chunks

BinaryChunk::BinaryChunk(const BinaryChunk& other) : data_(other.data_) {}

void BinaryChunk::setBytes(std::vector<uint8_t> bytes) {
  data_ = std::move(bytes);
  handedOver_ = false;
}

bool BinaryChunk::read(Stream& stream, ReadContext& context, int64_t end) {
  const uint32_t version = stream.readUInt32();
  const uint64_t length = stream.readUInt64();
  if (!stream.good() || version != 1) return false;
  const int64_t at = stream.tell();
  if (at < 0 || at > end || length > uint64_t(end - at)) return false;
  if (context.firstObserver != nullptr && context.firstObserver->takesChunkData()) {
    data_.clear();
    handedOver_ = true;
    return context.firstObserver->transferChunkData(stream, length);
  }
  if (reader_) return reader_(stream, length);
  data_.clear();
  handedOver_ = false;
  if (length == 0) return true;
  std::string bytes;
  if (!stream.readExactly(length, bytes)) return false;
  data_.assign(bytes.begin(), bytes.end());
  return true;
}

bool BinaryChunk::write(Stream& stream, WriteContext& context) {
  stream.writeUInt32(1);
  if (context.firstObserver != nullptr && context.firstObserver->takesChunkData()) {
    const int64_t at = stream.tell();
    stream.writeUInt64(0);
    const bool ok = context.firstObserver->transferChunkData(stream, 0);
    patchSize(stream, at, false);
    return ok;
  }
  if (handedOver_ && !writer_) return false;
  if (writer_) {
    const int64_t at = stream.tell();
    stream.writeUInt64(0);
    const bool ok = writer_(stream);
    patchSize(stream, at, false);
    // A writer that failed stays bound for the next save; one that wrote is
    // used up, but is kept bound so that every later save writes again.
    return ok && stream.good();
  }
  stream.writeUInt64(data_.size());
  if (!data_.empty()) stream.writeBytes(data_.data(), data_.size());
  return stream.good();
}

bool BinaryChunk::setWriter(ChunkWriter writer, bool deferred) {
  data_.clear();
  data_.shrink_to_fit();
  if (deferred) {
    writer_ = std::move(writer);
    return true;
  }
  // A writer bound earlier for the next save would replace the bytes made
  // now: it goes.
  writer_ = ChunkWriter();
  if (!writer) return false;
  VL::GP::MemoryStream memory;
  if (!memory.allocateWithGrowthFactor(VL::GP::StorageMode::ReadWrite, 1024, 1.0f)) return false;
  if (!writer(memory) || !memory.good()) return false;
  data_ = memory.writtenBytes();
  handedOver_ = false;
  return true;
}

bool PresetChunk::read(Stream& stream, ReadContext& context, int64_t end) {
  const uint32_t version = stream.readUInt32();
  if (!stream.good() || version != 1) return false;
  if (!BinaryChunk::read(stream, context, end)) return false;
  trailingValue = stream.readUInt32();
  return stream.good();
}

bool PresetChunk::write(Stream& stream, WriteContext& context) {
  stream.writeUInt32(1);
  if (!BinaryChunk::write(stream, context)) return false;
  stream.writeUInt32(trailingValue);
  return stream.good();
}

// ---------------------------------------------------------------------------
// Authorization

Authorization::Authorization() : levelBytes{1, 0, 0, 0} {}

uint32_t Authorization::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = Item::writeFrames(stream, context);
  if (succeeded(r) && !levelBytes.empty()) stream.writeBytes(levelBytes.data(), levelBytes.size());
  return endFrame(stream, at, r);
}

uint32_t Authorization::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Item::readFrames(stream, context); !succeeded(r)) return r;
  // Opaque: everything up to the frame's end is kept as it is.
  const int64_t at = stream.tell();
  if (at < 0 || at > end) return Result::BadData;
  std::string bytes;
  if (!stream.readExactly(uint64_t(end - at), bytes)) return Result::BadData;
  levelBytes.assign(bytes.begin(), bytes.end());
  return finishLevel(stream, end);
}

// ---------------------------------------------------------------------------
// Sound info, controller assignments

uint32_t SoundInfoItem::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = Item::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    writeSoundInfo(stream, info);
  }
  return endFrame(stream, at, r);
}

uint32_t SoundInfoItem::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Item::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  if (uint32_t r = readSoundInfo(stream, info, end)) return r;
  return finishLevel(stream, end);
}

uint32_t ControllerAssignments::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = Item::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    writeControllerAssignmentList(groups, stream);
  }
  return endFrame(stream, at, r);
}

uint32_t ControllerAssignments::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Item::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  if (uint32_t r = readControllerAssignmentList(stream, groups, end)) return r;
  return finishLevel(stream, end);
}

// ---------------------------------------------------------------------------
// Chunk items

bool BinaryChunkItem::setWriter(ChunkWriter writer, bool deferred) {
  holdsData = true;
  return chunk.setWriter(std::move(writer), deferred);
}

uint32_t BinaryChunkItem::writeFrames(Stream& stream, WriteContext& context) {
  return writeChunkLevel(stream, context, kType, chunk, chunkWord, [&] { return Item::writeFrames(stream, context); });
}

uint32_t BinaryChunkItem::readFrames(Stream& stream, ReadContext& context) {
  return readChunkLevel(stream, context, chunk, chunkWord, [&] { return Item::readFrames(stream, context); });
}

uint32_t PresetChunkItem::writeFrames(Stream& stream, WriteContext& context) {
  return writeChunkLevel(stream, context, kType, chunk, chunkWord, [&] { return Item::writeFrames(stream, context); });
}

uint32_t PresetChunkItem::readFrames(Stream& stream, ReadContext& context) {
  return readChunkLevel(stream, context, chunk, chunkWord, [&] { return Item::readFrames(stream, context); });
}

uint32_t PictureItem::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = BinaryChunkItem::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(2);
    stream.writeUInt32(pictureType);
    stream.writeString(fileName);
  }
  return endFrame(stream, at, r);
}

uint32_t PictureItem::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = BinaryChunkItem::readFrames(stream, context); !succeeded(r)) return r;
  uint32_t version = 0;
  if (uint32_t r = readPayloadVersion(stream, 2, 0, &version)) return r;
  pictureType = stream.readUInt32();
  // Version 1 stored the name as a path in wide text.
  fileName = version == 1 ? stream.readWideString() : stream.readString();
  return finishLevel(stream, end);
}

// ---------------------------------------------------------------------------
// Subtrees

SubtreeItem::SubtreeItem() : hiddenRoot_(factoryItem(ItemType::Item)) {
  if (!hiddenRoot_) hiddenRoot_ = std::make_unique<Item>();
}

SubtreeItem::SubtreeItem(const SubtreeItem& other)
    : Item(other),
      hiddenRoot_(std::make_unique<Item>(*other.hiddenRoot_)),
      packed_(other.packed_),
      packedSize_(other.packedSize_),
      unpackedSize_(other.unpackedSize_) {}

bool SubtreeItem::hideChildren() {
  for (uint32_t n = childCount(); n > 0; --n) {
    if (!childAt(0)->moveTo(hiddenRoot_.get())) return false;
  }
  return true;
}

bool SubtreeItem::showChildren() {
  for (uint32_t n = hiddenRoot_->childCount(); n > 0; --n) {
    Item* child = hiddenRoot_->childAt(0);
    const uint32_t key = hiddenRoot_->children().entries()[0].key;
    hiddenRoot_->children().detach(child);
    if (!children_->attach(key, child)) {
      hiddenRoot_->children().attach(key, child);
      hiddenRoot_->children().moveEntry(child, 0);
      return false;
    }
    setParent(child, this);
  }
  return true;
}

bool SubtreeItem::setPacked(bool packed) {
  packed_ = packed;
  return true;
}

std::size_t SubtreeItem::compress(const uint8_t* source, std::size_t length, uint8_t* destination) const {
  return VL::GP::compressFastLz(source, length, destination);
}

std::size_t SubtreeItem::decompress(const uint8_t* source, std::size_t length, uint8_t* destination,
                                    std::size_t capacity) const {
  return VL::GP::decompressFastLz(source, length, destination, capacity);
}

uint32_t SubtreeItem::expand(ReadContext& context) {
  // A FastLZ block expands at most about 255 times; a larger claim is not
  // believed, and one read expands at most its budget.
  const uint64_t claimed = unpackedSize_;
  if (claimed > uint64_t(packedData_.size()) * 256 + 1024 || claimed > context.expansionBudget) return Result::BadData;
  context.expansionBudget -= claimed;
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(claimed);
  } catch (const std::bad_alloc&) {
    return Result::BadData;
  }
  const std::size_t n = decompress(packedData_.data(), packedData_.size(), buffer.data(), buffer.size());
  if (n != claimed) return Result::UnpackedSize;
  VL::GP::MemoryStream memory;
  memory.attach(VL::GP::StorageMode::Read, static_cast<const void*>(buffer.data()), n);
  const int64_t savedEnd = context.recordEnd;
  context.recordEnd = -1;
  const uint32_t r = readItem(*hiddenRoot_, memory, context);
  context.recordEnd = savedEnd;
  if (succeeded(r)) {
    packedData_.clear();
    packedData_.shrink_to_fit();
    packedSize_ = 0;
    unpackedSize_ = 0;
  }
  return r;
}

uint32_t SubtreeItem::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  uint32_t r = Item::writeFrames(stream, context);
  if (!succeeded(r)) return endFrame(stream, at, r);
  stream.writeUInt32(1);
  // An encryption item has no cipher here: one marked packed without stored
  // bytes is written in place, readable.
  const bool packedForm = packed_ && (expandsOnRead() || !packedData_.empty());
  stream.writeUInt8(packedForm ? 1 : 0);
  if (!packedForm) {
    r = writeItem(*hiddenRoot_, stream, context);
  } else if (!packedData_.empty()) {
    stream.writeUInt32(unpackedSize_);
    stream.writeUInt32(packedSize_);
    stream.writeBytes(packedData_.data(), packedData_.size());
  } else {
    VL::GP::MemoryStream scratch;
    if (!scratch.allocateWithGrowthFactor(VL::GP::StorageMode::ReadWrite, 1024, 1.0f)) {
      r = Result::BadData;
    } else {
      r = writeItem(*hiddenRoot_, scratch, context);
      if (succeeded(r)) {
        const std::size_t n = static_cast<std::size_t>(scratch.tell());
        std::vector<uint8_t> packed;
        try {
          packed.resize(std::max<std::size_t>(VL::GP::fastLzBound(n), static_cast<std::size_t>(float(n) * 1.05f)));
        } catch (const std::bad_alloc&) {
          return endFrame(stream, at, Result::BadData);
        }
        const std::size_t m = compress(scratch.data(), n, packed.data());
        stream.writeUInt32(static_cast<uint32_t>(n));
        stream.writeUInt32(static_cast<uint32_t>(m));
        stream.writeBytes(packed.data(), m);
        r = Result::Ok;
      }
    }
  }
  return endFrame(stream, at, r);
}

uint32_t SubtreeItem::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Item::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  const uint8_t packed = stream.readUInt8();
  if (!stream.good()) return Result::BadData;
  packed_ = packed != 0;
  packedData_.clear();
  packedSize_ = unpackedSize_ = 0;
  if (!packed_) {
    const int64_t savedEnd = context.recordEnd;
    context.recordEnd = end;
    const uint32_t r = readItem(*hiddenRoot_, stream, context);
    context.recordEnd = savedEnd;
    if (!succeeded(r)) return r;
    return finishLevel(stream, end);
  }
  unpackedSize_ = stream.readUInt32();
  packedSize_ = stream.readUInt32();
  const int64_t at = stream.tell();
  if (!stream.good() || at > end || packedSize_ > uint64_t(end - at)) return Result::BadData;
  std::string bytes;
  if (!stream.readExactly(packedSize_, bytes)) return Result::BadData;
  packedData_.assign(bytes.begin(), bytes.end());
  if (expandsOnRead()) {
    hiddenRoot_->children().clear();
    if (uint32_t r = expand(context); !succeeded(r)) return r;
  }
  return finishLevel(stream, end);
}

EncryptionItem::EncryptionItem() { packed_ = false; }

EncryptionItem::EncryptionItem(const EncryptionItem& other) : SubtreeItem(other) { packed_ = false; }

bool EncryptionItem::setPacked(bool packed) {
  packed_ = packed;
  return packed ? hideChildren() : showChildren();
}

uint32_t EncryptionItem::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = SubtreeItem::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    stream.writeUInt8(contentEnciphered);
  }
  return endFrame(stream, at, r);
}

uint32_t EncryptionItem::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = SubtreeItem::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  contentEnciphered = stream.readUInt8();
  return finishLevel(stream, end);
}

AppSpecific::AppSpecific() {
  packed_ = false;
  const SoundLibraryIdentity identity = soundLibraryIdentity();
  appId = static_cast<uint32_t>(identity.applicationCode);
  appVersion = identityVersion(identity);
}

AppSpecific::AppSpecific(const AppSpecific& other)
    : SubtreeItem(other), appId(other.appId), appVersion(other.appVersion) {
  packed_ = false;
}

void AppSpecific::onWriteBegin(Stream& stream, WriteContext& context) {
  Item::onWriteBegin(stream, context);
  hideChildren();
}

void AppSpecific::onWriteEnd(Stream& stream, WriteContext& context) {
  Item::onWriteEnd(stream, context);
  if (appId == static_cast<uint32_t>(soundLibraryIdentity().applicationCode)) showChildren();
}

void AppSpecific::onReadEnd(Stream& stream, ReadContext& context) {
  Item::onReadEnd(stream, context);
  if (appId == static_cast<uint32_t>(soundLibraryIdentity().applicationCode)) showChildren();
}

uint32_t AppSpecific::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = SubtreeItem::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    stream.writeUInt32(appId);
    stream.writeWideString(versionText(appVersion));
  }
  return endFrame(stream, at, r);
}

uint32_t AppSpecific::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (!succeeded(SubtreeItem::readFrames(stream, context))) return Result::BadData;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  appId = stream.readUInt32();
  appVersion = parseVersionText(stream.readWideString());
  return finishLevel(stream, end);
}

// ---------------------------------------------------------------------------
// Presets, modules, repository roots

Preset::Preset() {
  const SoundLibraryIdentity identity = soundLibraryIdentity();
  authoringApp = static_cast<uint32_t>(identity.applicationCode);
  authoringAppVersion = identityVersion(identity);
  attachDefault(0, factoryItem(ItemType::SoundInfoItem));
  attachDefault(2, factoryItem(ItemType::ControllerAssignments));
  attachDefault(1, factoryItem(ItemType::EncryptionItem));
  if (Item* subtree = childByKey(1)) {
    std::unique_ptr<Item> chunk = factoryItem(ItemType::PresetChunkItem);
    if (chunk && subtree->addChild(chunk.get())) chunk.release();
  }
}

uint32_t Preset::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  uint32_t r = Authorization::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    stream.writeUInt8(0);  // the factory flag is never written back
    stream.writeUInt32(authoringApp);
    if (!writeVersionRecord(stream, authoringAppVersion)) r = Result::BadData;
  }
  return endFrame(stream, at, r);
}

uint32_t Preset::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Authorization::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  factoryFlag = stream.readUInt8();
  authoringApp = stream.readUInt32();
  if (!readVersionRecord(stream, authoringAppVersion)) return Result::BadData;
  return finishLevel(stream, end);
}

Module::Module() {
  const SoundLibraryIdentity identity = soundLibraryIdentity();
  authoringApp = static_cast<uint32_t>(identity.applicationCode);
  authoringAppVersion = identityVersion(identity);
  attachDefault(0, factoryItem(ItemType::SoundInfoItem));
  attachDefault(1, factoryItem(ItemType::EncryptionItem));
  if (Item* subtree = childByKey(1)) subtree->createChild(ItemType::BinaryChunkItem);
}

uint32_t Module::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = Authorization::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    stream.writeUInt32(authoringApp);
    writeVersionRecord(stream, authoringAppVersion);
    stream.writeUInt32(componentTypeId);
  }
  return endFrame(stream, at, r);
}

uint32_t Module::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Authorization::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  authoringApp = stream.readUInt32();
  if (!readVersionRecord(stream, authoringAppVersion)) return Result::BadData;
  componentTypeId = stream.readUInt32();
  return finishLevel(stream, end);
}

RepositoryRoot::RepositoryRoot() : libraryVersion(packedLibraryVersion(soundLibraryVersion)) {}

RepositoryRoot::RepositoryRoot(const RepositoryRoot& other)
    : Authorization(other),
      libraryVersion(other.libraryVersion),
      repositoryMagic(other.repositoryMagic),
      repositoryVersion(other.repositoryVersion),
      repositoryType(other.repositoryType) {}

uint32_t RepositoryRoot::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  uint32_t r = Authorization::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    stream.writeUInt32(packedLibraryVersion(soundLibraryVersion));
    stream.writeUInt32(repositoryMagic);
    stream.writeUInt32(repositoryType);
    r = writeFileReference(stream, reference);
    if (succeeded(r)) writeItemUuid(referencedItemUuid, stream);
  }
  return endFrame(stream, at, r);
}

uint32_t RepositoryRoot::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Authorization::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  libraryVersion = stream.readUInt32();
  repositoryMagic = stream.readUInt32();
  repositoryType = stream.readUInt32();
  if (uint32_t r = readFileReference(stream, reference, end)) return r;
  referencedItemUuid = readItemUuid(stream);
  return finishLevel(stream, end);
}

// ---------------------------------------------------------------------------
// Banks and containers

bool PresetContainer::addChild(Item* child) {
  if (child == nullptr || !child->isA(ItemType::Preset, kDomainVLSD)) return false;
  return attachChild(firstFreeKey(100), child);
}

Preset* PresetContainer::createPreset() { return static_cast<Preset*>(createChild(ItemType::Preset)); }

Bank::Bank() { attachDefault(0, factoryItem(ItemType::PresetContainer)); }

bool Bank::addChild(Item* child) {
  if (child == nullptr || !child->isA(ItemType::Preset, kDomainVLSD)) return false;
  Item* presets = childByKey(0);
  if (presets == nullptr) return false;
  if (!presets->children().attach(presets->firstFreeKey(100), child)) return false;
  setParent(child, presets);
  return true;
}

Preset* Bank::createPreset() {
  auto* presets = dynamic_cast<PresetContainer*>(childByKey(0));
  return presets != nullptr ? presets->createPreset() : nullptr;
}

bool BankContainer::addChild(Item* child) {
  if (child == nullptr || !child->isA(ItemType::Bank, kDomainVLSD)) return false;
  return attachChild(firstFreeKey(100), child);
}

Bank* BankContainer::createBank() { return static_cast<Bank*>(createChild(ItemType::Bank)); }

bool ModuleBank::addChild(Item* child) {
  if (child == nullptr || !child->isA(ItemType::Module, kDomainVLSD)) return false;
  return attachChild(firstFreeKey(childCount()), child);
}

ModuleBank::ModuleBank(const ModuleBank& other) : Item(other) {}

Resources::Resources() {
  attachDefault(100, factoryItem(ItemType::Item));
  attachDefault(101, factoryItem(ItemType::Item));
  attachDefault(102, factoryItem(ItemType::Item));
}

bool Resources::addChild(Item* child) {
  if (child == nullptr) return false;
  uint32_t group = 0;
  if (child->isA(ItemType::PictureItem, kDomainVLSD))
    group = 101;
  else if (child->isA(ItemType::BinaryChunkItem, kDomainVLSD))
    group = 102;
  else if (child->isA(ItemType::AudioSampleItem, kDomainVLSD))
    group = 100;
  else
    return false;
  Item* holder = childByKey(group);
  return holder != nullptr && holder->addChild(child);
}

// Levels of one u32 payload version and simple fields.
#define VL_SOUND_SIMPLE_LEVEL(Class, WriteFields, ReadFields)                    \
  uint32_t Class::writeFrames(Stream& stream, WriteContext& context) {           \
    const int64_t at = beginFrame(stream, kType);                                \
    const uint32_t r = Item::writeFrames(stream, context);                       \
    if (succeeded(r)) {                                                          \
      stream.writeUInt32(1);                                                     \
      WriteFields                                                                \
    }                                                                            \
    return endFrame(stream, at, r);                                              \
  }                                                                              \
  uint32_t Class::readFrames(Stream& stream, ReadContext& context) {             \
    int64_t end = 0;                                                             \
    if (uint32_t r = readLevelHeader(stream, context, end)) return r;            \
    if (uint32_t r = Item::readFrames(stream, context); !succeeded(r)) return r; \
    if (uint32_t r = readPayloadVersion(stream)) return r;                       \
    ReadFields return finishLevel(stream, end);                                  \
  }

VL_SOUND_SIMPLE_LEVEL(PresetContainer, , )
VL_SOUND_SIMPLE_LEVEL(Resources, , )
VL_SOUND_SIMPLE_LEVEL(Bank, stream.writeWideString(bankName);, bankName = stream.readWideString();)
VL_SOUND_SIMPLE_LEVEL(ModuleBank, stream.writeWideString(name);, name = stream.readWideString();)
VL_SOUND_SIMPLE_LEVEL(BankContainer, stream.writeUInt32(value);, value = stream.readUInt32();)
VL_SOUND_SIMPLE_LEVEL(InternalResourceReferenceItem, stream.writeUInt32(resourceType); stream.writeUInt32(refId);
                      , resourceType = stream.readUInt32(); refId = stream.readUInt32();)
#undef VL_SOUND_SIMPLE_LEVEL

uint32_t ExternalFileReference::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  uint32_t r = Item::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    r = writeFileReference(stream, reference);
  }
  return endFrame(stream, at, r);
}

uint32_t ExternalFileReference::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Item::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  if (uint32_t r = readFileReference(stream, reference, end)) return r;
  return finishLevel(stream, end);
}

AudioSampleItem::AudioSampleItem(const AudioSampleItem& other) : Item(other), sampleRate(other.sampleRate) {
  const uint32_t channels = other.samples.channelCount;
  const uint32_t frames = other.samples.frames;
  if (channels > 0 && other.samples.channels != nullptr) {
    samples.allocate(channels, frames);
    for (uint32_t c = 0; c < channels; ++c) {
      const float* from = other.samples.channel(c);
      float* to = samples.channel(c);
      if (from != nullptr && to != nullptr) std::copy(from, from + frames, to);
    }
    samples.frames = frames;
  }
}

uint32_t AudioSampleItem::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = Item::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    stream.writeUInt32(sampleRate);
    samples.writeToStream(stream);
  }
  return endFrame(stream, at, r);
}

uint32_t AudioSampleItem::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Item::readFrames(stream, context); !succeeded(r)) return r;
  if (uint32_t r = readPayloadVersion(stream)) return r;
  sampleRate = stream.readUInt32();
  if (!samples.readFromStream(stream)) return Result::BadData;
  return finishLevel(stream, end);
}

uint32_t AutomationParameters::writeFrames(Stream& stream, WriteContext& context) {
  const int64_t at = beginFrame(stream, kType);
  const uint32_t r = Item::writeFrames(stream, context);
  if (succeeded(r)) {
    stream.writeUInt32(1);
    stream.writeUInt32(static_cast<uint32_t>(entries.size()));
    for (const AutomationParameterEntry& e : entries) {
      stream.writeUInt32(1);
      stream.writeWideString(e.firstName);
      stream.writeWideString(e.secondName);
      for (float v : e.values) stream.writeFloat(v);
    }
  }
  return endFrame(stream, at, r);
}

uint32_t AutomationParameters::readFrames(Stream& stream, ReadContext& context) {
  int64_t end = 0;
  if (uint32_t r = readLevelHeader(stream, context, end)) return r;
  if (uint32_t r = Item::readFrames(stream, context); !succeeded(r)) return Result::BadData;
  if (readPayloadVersion(stream) != Result::Ok) return Result::BadData;
  const uint32_t count = stream.readUInt32();
  const int64_t at = stream.tell();
  // An entry takes at least 24 bytes.
  if (!stream.good() || at > end || uint64_t(count) * 24 > uint64_t(end - at)) return Result::BadData;
  entries.clear();
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (stream.readUInt32() != 1 || !stream.good()) return Result::BadData;
    AutomationParameterEntry e;
    e.firstName = stream.readWideString();
    e.secondName = stream.readWideString();
    for (float& v : e.values) v = stream.readFloat();
    if (!stream.good()) return Result::BadData;
    entries.push_back(std::move(e));
  }
  return finishLevel(stream, end);
}

}  // namespace VL::SOUND
