#include "presets/container/item_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <exception>

#include "platform/debug_log.h"
#include "platform/stream.h"
#include "presets/container/generic_item.h"
#include "presets/container/items.h"

namespace VL::SOUND {

using VL::GP::Stream;

namespace {

// Bytes between the stream's position and `end` (the stream's end when end
// is negative); 0 when the position is past it.
uint64_t remainingTo(Stream& stream, int64_t end) {
  const int64_t at = stream.tell();
  if (at < 0) return 0;
  if (end < 0) {
    VL::GP::IStorage* storage = stream.storage();
    const int64_t size = storage != nullptr ? storage->size() : -1;
    if (size < 0) return uint64_t(1) << 32;
    end = size;
  }
  return end > at ? uint64_t(end - at) : 0;
}

// Whether `count` records of at least `each` bytes can still be there.
bool fits(Stream& stream, int64_t end, uint64_t count, uint64_t each) {
  return stream.good() && count <= remainingTo(stream, end) / each;
}

template <class Context, class Call>
void notifyObservers(Context& context, Call call) {
  if (context.firstObserver != nullptr) call(*context.firstObserver);
  if (context.secondObserver != nullptr) call(*context.secondObserver);
}

// Runs a bound hook when the scope ends; binding never allocates.
class ScopedHook {
 public:
  explicit ScopedHook(vl::inplace_function<void(), 48> hook) : hook_(std::move(hook)) {}
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;
  ~ScopedHook() {
    if (hook_) hook_();
  }

 private:
  vl::inplace_function<void(), 48> hook_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Versions and product codes

std::string versionText(const VersionRecord& version, int parts) {
  const uint32_t values[4] = {version.major, version.minor, version.patch, version.build};
  std::string text;
  for (int i = 0; i < std::clamp(parts, 1, 4); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(values[i]);
  }
  return text;
}

VersionRecord parseVersionText(std::string_view text) {
  uint32_t values[4] = {0, 0, 0, 0};
  int part = 0;
  std::size_t start = 0;
  while (part < 4 && start <= text.size()) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) dot = text.size();
    const std::string_view digits = text.substr(start, dot - start);
    uint32_t v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    values[part++] = v;
    start = dot + 1;
  }
  VersionRecord version;
  version.major = values[0];
  version.minor = values[1];
  version.patch = values[2];
  version.build = values[3];
  version.hasBuild = part >= 4;
  return version;
}

VersionRecord identityVersion(const SoundLibraryIdentity& identity) {
  VersionRecord version;
  version.major = identity.version.major;
  version.minor = identity.version.minor;
  version.patch = identity.version.micro;
  version.build = identity.version.fourth;
  version.hasBuild = identity.versionFlag != 0;
  return version;
}

bool versionLower(const VersionRecord& a, const VersionRecord& b) {
  if (a.major != b.major) return a.major < b.major;
  if (a.minor != b.minor) return a.minor < b.minor;
  if (a.patch != b.patch) return a.patch < b.patch;
  return a.hasBuild == b.hasBuild && a.build < b.build;
}

std::string productCodeText(uint32_t code) {
  if (code > kMaxProductCode) code = 0;
  if (code <= 4095) return fmt::format("{:03x}", code);
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint32_t v = code - 4080;
  std::string text(3, '0');
  for (int i = 2; i >= 0 && v > 0; --i, v /= 36) text[std::size_t(i)] = kDigits[v % 36];
  return text;
}

bool parseProductCode(std::string_view text, uint32_t& code) {
  if (text.size() != 3) return false;
  uint32_t hex = 0;
  bool isHex = true;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      hex = hex * 16 + uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f')
      hex = hex * 16 + uint32_t(c - 'a' + 10);
    else
      isHex = false;
  }
  if (isHex) {
    code = hex;
    return true;
  }
  uint32_t v = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      v = v * 36 + uint32_t(c - '0');
    else if (c >= 'A' && c <= 'Z')
      v = v * 36 + uint32_t(c - 'A' + 10);
    else
      return false;
  }
  if (v + 4080 < 4096 || v + 4080 > kMaxProductCode) return false;
  code = v + 4080;
  return true;
}

void FileReference::setProductCode(uint32_t code) {
  productCode_ = code > kMaxProductCode ? 0 : code;
  keptText_.clear();
  hasKeptText_ = false;
}

std::string FileReference::productCodeText() const {
  return hasKeptText_ ? keptText_ : VL::SOUND::productCodeText(productCode_);
}

void FileReference::setProductCodeText(const std::string& text) {
  uint32_t code = 0;
  if (parseProductCode(text, code) && VL::SOUND::productCodeText(code) == text) {
    setProductCode(code);
    return;
  }
  // Not in this library's form: kept so that it is written back as read.
  productCode_ = 0;
  keptText_ = text;
  hasKeptText_ = true;
}

bool FileReference::operator==(const FileReference& o) const {
  return kind == o.kind && firstName == o.firstName && secondName == o.secondName &&
         productCodeText() == o.productCodeText();
}

// ---------------------------------------------------------------------------
// Shared records

void writeItemUuid(const VL::GP::Uuid& uuid, Stream& stream) {
  const uint8_t* b = uuid.data;
  stream.writeUInt32(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
  stream.writeUInt16(static_cast<uint16_t>(b[4] | (b[5] << 8)));
  stream.writeUInt16(static_cast<uint16_t>(b[6] | (b[7] << 8)));
  stream.writeBytes(b + 8, 8);
}

VL::GP::Uuid readItemUuid(Stream& stream) {
  VL::GP::Uuid uuid{};
  const uint32_t a = stream.readUInt32();
  const uint16_t b = stream.readUInt16();
  const uint16_t c = stream.readUInt16();
  uint8_t rest[8] = {};
  if (stream.readBytes(rest, 8) != 8) stream.storage() != nullptr ? stream.storage()->markFailed() : void();
  uint8_t* d = uuid.data;
  for (int i = 0; i < 4; ++i) d[i] = uint8_t(a >> (8 * i));
  d[4] = uint8_t(b);
  d[5] = uint8_t(b >> 8);
  d[6] = uint8_t(c);
  d[7] = uint8_t(c >> 8);
  std::copy(rest, rest + 8, d + 8);
  return uuid;
}

bool writeVersionRecord(Stream& stream, const VersionRecord& version) {
  stream.writeUInt32(1);
  stream.writeWideString(versionText(version));
  return stream.good();
}

bool readVersionRecord(Stream& stream, VersionRecord& version) {
  const uint32_t v = stream.readUInt32();
  if (!stream.good() || v != 1) return false;
  const std::string text = stream.readWideString();
  if (!stream.good()) return false;
  version = parseVersionText(text);
  return true;
}

uint32_t writeFileReference(Stream& stream, const FileReference& reference) {
  stream.writeUInt32(1);
  stream.writeUInt32(reference.kind);
  stream.writeWideString(reference.firstName);
  stream.writeWideString(reference.secondName);
  VL::GP::IStorage* storage = stream.storage();
  if (storage == nullptr || !stream.good() || !storage->writable()) return Result::BadData;
  stream.writeWideString(reference.productCodeText());
  return stream.good() ? Result::Ok : Result::BadData;
}

uint32_t readFileReference(Stream& stream, FileReference& reference, int64_t end) {
  (void)end;
  const uint32_t version = stream.readUInt32();
  if (!stream.good() || version != 1) return Result::BadData;
  FileReference in;
  in.kind = stream.readUInt32();
  in.firstName = stream.readWideString();
  in.secondName = stream.readWideString();
  const std::string code = stream.readWideString();
  if (!stream.good()) return Result::BadData;
  in.setProductCodeText(code);
  reference = std::move(in);
  return Result::Ok;
}

bool SoundInfo::setUserSetAttribute(const std::string& tag, const std::string& value) {
  if (tag.empty()) return false;
  bool changed = tags.insert(tag).second;
  if (!value.empty()) {
    auto found = userSet.find(tag);
    if (found == userSet.end() || found->second != value) {
      userSet[tag] = value;
      changed = true;
    }
  } else {
    changed = userSet.erase(tag) != 0 || changed;
  }
  return changed;
}

bool SoundInfo::operator==(const SoundInfo& o) const {
  return majorVersion == o.majorVersion && minorVersion == o.minorVersion && soundName == o.soundName &&
         author == o.author && vendor == o.vendor && comment == o.comment && icon == o.icon && inputs == o.inputs &&
         outputs == o.outputs && tempo == o.tempo && cpuUsage == o.cpuUsage && memoryUsage == o.memoryUsage &&
         loadTime == o.loadTime && deviceType == o.deviceType && bankPath == o.bankPath && tags == o.tags &&
         userSet == o.userSet && properties == o.properties;
}

void writeSoundInfo(Stream& stream, const SoundInfo& info) {
  stream.writeUInt32(2);
  stream.writeUInt32(info.majorVersion);
  stream.writeUInt32(info.minorVersion);
  for (const std::string* text : {&info.soundName, &info.author, &info.vendor, &info.comment, &info.icon})
    stream.writeWideString(*text);
  for (uint32_t v : {info.inputs, info.outputs, info.tempo, info.cpuUsage, info.memoryUsage, info.loadTime})
    stream.writeUInt32(v);
  stream.writeInt32(info.deviceType);
  stream.writeUInt32(1);
  stream.writeUInt32(static_cast<uint32_t>(info.bankPath.size()));
  for (const std::string& item : info.bankPath) stream.writeWideString(item);
  stream.writeUInt32(static_cast<uint32_t>(info.tags.size()));
  for (const std::string& tag : info.tags) stream.writeWideString(tag);
  stream.writeUInt32(static_cast<uint32_t>(info.userSet.size()));
  for (const auto& [key, value] : info.userSet) {
    stream.writeWideString(key);
    stream.writeWideString(value);
  }
  stream.writeUInt32(static_cast<uint32_t>(info.properties.size()));
  for (const auto& [key, value] : info.properties) {
    stream.writeWideString(key);
    stream.writeWideString(value);
  }
}

uint32_t readSoundInfo(Stream& stream, SoundInfo& info, int64_t end) {
  try {
    const uint32_t version = stream.readUInt32();
    if (!stream.good()) return Result::BadData;
    if (version != 2) return Result::BadVersion;
    SoundInfo in;
    in.majorVersion = stream.readUInt32();
    in.minorVersion = stream.readUInt32();
    for (std::string* text : {&in.soundName, &in.author, &in.vendor, &in.comment, &in.icon})
      *text = stream.readWideString();
    for (uint32_t* v : {&in.inputs, &in.outputs, &in.tempo, &in.cpuUsage, &in.memoryUsage, &in.loadTime})
      *v = stream.readUInt32();
    in.deviceType = stream.readInt32();
    // Every count is checked against the bytes left: a text takes 4 at least.
    const uint32_t paths = stream.readUInt32();
    if (!fits(stream, end, paths, 4)) return Result::BadData;
    for (uint32_t p = 0; p < paths; ++p) {
      const uint32_t items = stream.readUInt32();
      if (!fits(stream, end, items, 4)) return Result::BadData;
      for (uint32_t i = 0; i < items; ++i) {
        std::string item = stream.readWideString();
        if (p == 0 && i < 3) in.bankPath.push_back(std::move(item));
      }
    }
    if (!in.bankPath.empty() && in.bankPath.front() == "XR5" && in.deviceType == 0) in.deviceType = 1;
    const uint32_t tags = stream.readUInt32();
    if (!fits(stream, end, tags, 4)) return Result::BadData;
    for (uint32_t i = 0; i < tags; ++i) {
      std::string tag = stream.readWideString();
      if (!tag.empty()) in.tags.insert(std::move(tag));
    }
    const uint32_t userSet = stream.readUInt32();
    if (!fits(stream, end, userSet, 8)) return Result::BadData;
    for (uint32_t i = 0; i < userSet; ++i) {
      const std::string tag = stream.readWideString();
      const std::string value = stream.readWideString();
      in.setUserSetAttribute(tag, value);
    }
    const uint32_t properties = stream.readUInt32();
    if (!fits(stream, end, properties, 8)) return Result::BadData;
    for (uint32_t i = 0; i < properties; ++i) {
      std::string key = stream.readWideString();
      std::string value = stream.readWideString();
      if (key.empty()) continue;
      if (value.empty())
        in.properties.erase(key);
      else
        in.properties.emplace(std::move(key), std::move(value));
    }
    if (!stream.good()) return Result::BadData;
    info = std::move(in);
    return Result::Ok;
  } catch (const std::exception& e) {
    if (VL::GP::debugChannelEnabled("VLS"))
      VL::GP::debugLog("VLS", fmt::format("exception in SoundInfo::read ({})", e.what()));
    return Result::SoundInfoError;
  }
}

bool writeControllerAssignmentList(const ControllerAssignmentList& list, Stream& stream) {
  stream.writeUInt32(1);
  stream.writeUInt32(static_cast<uint32_t>(list.size()));
  for (const ControllerAssignmentGroup& group : list) {
    stream.writeUInt32(1);
    stream.writeUInt32(static_cast<uint32_t>(group.assignments.size()));
    stream.writeWideString(group.name);
    for (const ControllerAssignment& a : group.assignments) {
      stream.writeUInt32(1);
      stream.writeWideString(a.name);
      stream.writeFloat(a.min);
      stream.writeFloat(a.max);
      stream.writeUInt32(a.clientIndex);
      stream.writeUInt32(a.hostIndex);
    }
  }
  return true;
}

uint32_t readControllerAssignmentList(Stream& stream, ControllerAssignmentList& list, int64_t end) {
  const uint32_t version = stream.readUInt32();
  const uint32_t groups = stream.readUInt32();
  if (!stream.good() || version != 1 || !fits(stream, end, groups, 12)) return Result::BadData;
  ControllerAssignmentList in;
  in.reserve(groups);
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t groupVersion = stream.readUInt32();
    const uint32_t count = stream.readUInt32();
    ControllerAssignmentGroup group;
    group.name = stream.readWideString();
    if (!stream.good() || groupVersion != 1 || !fits(stream, end, count, 24)) return Result::BadData;
    group.assignments.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      ControllerAssignment a;
      if (stream.readUInt32() != 1 || !stream.good()) return Result::BadData;
      a.name = stream.readWideString();
      a.min = stream.readFloat();
      a.max = stream.readFloat();
      a.clientIndex = stream.readUInt32();
      a.hostIndex = stream.readUInt32();
      if (!stream.good()) return Result::BadData;
      group.assignments.push_back(std::move(a));
    }
    in.push_back(std::move(group));
  }
  list = std::move(in);
  return Result::Ok;
}

void patchSize(Stream& stream, int64_t position, bool inclusive) {
  const int64_t end = stream.tell();
  if (position < 0 || end < position) return;
  const uint64_t length = uint64_t(end - position);
  stream.seek(position);
  stream.writeUInt64(inclusive ? length : length - 8);
  stream.seek(end);
}

// ---------------------------------------------------------------------------
// Observers and contexts

ItemObserver::~ItemObserver() = default;
void ItemObserver::itemBegin(Item&) {}
void ItemObserver::childrenBegin(Item&) {}
void ItemObserver::childrenEnd(Item&) {}
void ItemObserver::itemEnd(Item&) {}
bool ItemObserver::takesChunkData() { return false; }
bool ItemObserver::transferChunkData(Stream&, uint64_t) { return false; }

ReadContext::ReadContext() : deferredTable(std::make_shared<DeferredTable>()) {}

bool ReadContext::shouldLoad(const Item& item) const {
  if (filterMode != 1 && filterMode != 2) return true;
  bool matches = false;
  for (const auto& [type, domain] : listedKinds) {
    if (item.isA(type, domain)) {
      matches = true;
      break;
    }
  }
  return filterMode == 2 ? matches : !matches;
}

// ---------------------------------------------------------------------------
// Reading

bool readItemHeader(Stream& stream, ItemHeader& header) {
  header.size = stream.readUInt64();
  header.words[0] = stream.readUInt32();
  header.words[1] = stream.readUInt32();
  if (!stream.good() || header.words[1] != kItemMagic) return false;
  header.words[2] = stream.readUInt32();
  stream.readUInt32();
  header.uuid = readItemUuid(stream);
  return stream.good();
}

std::vector<FrameHeader> scanFrameChain(Stream& stream) {
  std::vector<FrameHeader> headers;
  const int64_t at = stream.tell();
  ItemHeader header;
  if (readItemHeader(stream, header)) {
    // A chain longer than the depth limit is not believed.
    for (int level = 0; level < kMaxRecordDepth; ++level) {
      FrameHeader h;
      h.size = stream.readUInt64();
      h.domain = stream.readUInt32();
      h.type = stream.readUInt32();
      h.version = stream.readUInt32();
      if (!stream.good()) break;
      headers.push_back(h);
      if (h.domain == kDomainVLSD && h.type == ItemType::Item) break;
    }
  }
  stream.seek(at);
  return headers;
}

uint32_t readItem(Item& item, Stream& stream, ReadContext& context) {
  item.onReadBegin(stream, context);
  struct EndHook {
    Item& item;
    Stream& stream;
    ReadContext& context;
    ~EndHook() { item.onReadEnd(stream, context); }
  } endHook{item, stream, context};

  const int64_t start = stream.tell();
  ItemHeader header;
  if (!readItemHeader(stream, header)) {
    return stream.good() && header.words[1] != kItemMagic ? Result::BadMagic : Result::BadData;
  }
  // The record must lie inside its parent's and hold at least its header.
  const uint64_t room = remainingTo(stream, context.recordEnd) + 40;
  if (start < 0 || header.size < 40 || header.size > room) return Result::BadData;
  if (context.currentDepth >= kMaxRecordDepth) return Result::BadData;
  if (context.expansionBudget == ReadContext::kBudgetFromRecord)
    context.expansionBudget = std::min<uint64_t>(ReadContext::kMaxExpansion, header.size * 256);
  const int64_t end = start + static_cast<int64_t>(header.size);

  item.uuid_ = header.uuid;
  const ItemHeader savedHeader = context.currentHeader;
  const int64_t savedEnd = context.recordEnd;
  ++context.currentDepth;
  context.currentHeader = header;
  context.recordEnd = end;
  struct Restore {
    ReadContext& context;
    ItemHeader header;
    int64_t end;
    ~Restore() {
      --context.currentDepth;
      context.currentHeader = header;
      context.recordEnd = end;
    }
  } restore{context, savedHeader, savedEnd};

  if (context.shouldLoad(item)) {
    const uint32_t r = item.readFrames(stream, context);
    if (!succeeded(r)) return r;
  } else {
    const int64_t frame = stream.tell();
    const uint64_t size = stream.readUInt64();
    stream.readUInt32();
    stream.readUInt32();
    stream.readUInt32();
    if (!stream.good() || size < 20 || size > uint64_t(end - frame)) return Result::BadData;
    stream.seek(frame + static_cast<int64_t>(size));
    if (!stream.good()) return Result::BadData;
    item.flags_ |= Item::kPayloadNotLoaded;
    if (context.deferredTable) {
      DeferredRecord record;
      record.position = frame;
      record.frameBytes = size - 20;
      record.header = header;
      record.depth = context.currentDepth;
      record.recordEnd = end;
      (*context.deferredTable)[&item] = record;
    }
  }
  if (static_cast<uint32_t>(context.currentDepth) < static_cast<uint32_t>(context.maximumDepth)) {
    const uint32_t r = readChildren(item, stream, context);
    if (succeeded(r) && stream.tell() > end) return Result::BadData;
    return r;
  }
  stream.seek(end);
  return stream.good() ? Result::DepthLimit : Result::BadData;
}

uint32_t readChildren(Item& item, Stream& stream, ReadContext& context) {
  item.onReadChildrenBegin(stream, context);
  struct EndHook {
    Item& item;
    Stream& stream;
    ReadContext& context;
    ~EndHook() { item.onReadChildrenEnd(stream, context); }
  } endHook{item, stream, context};

  item.children_->clear();
  const uint32_t version = stream.readUInt32();
  if (!stream.good()) return Result::BadData;
  if (version != 1) return Result::BadVersion;
  const uint32_t count = stream.readUInt32();
  // An entry is 12 bytes and a record at least 72.
  if (!fits(stream, context.recordEnd, count, 84)) return Result::BadData;
  ItemFactory* factory = currentItemFactory();
  if (factory == nullptr) factory = soundItemFactory();
  uint32_t result = Result::Ok;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = stream.readUInt32();
    const uint32_t domain = stream.readUInt32();
    const uint32_t type = stream.readUInt32();
    if (!stream.good()) {
      result = Result::BadData;
      break;
    }
    std::unique_ptr<Item> child(factory->createItem(type, domain));
    if (!child) {
      child.reset(factory->createGenericItem(scanFrameChain(stream)));
      if (auto* generic = dynamic_cast<GenericEntry*>(child.get())) generic->setEntryType(type, domain);
    }
    if (!child) {
      result = Result::UnknownType;
      break;
    }
    const uint32_t r = readItem(*child, stream, context);
    if (!succeeded(r)) {
      result = r;
      break;
    }
    Item* raw = child.get();
    if (item.children_->attach(key, raw)) child.release();  // a taken key drops the child
  }
  if (!succeeded(result)) {
    item.children_->clear();
    return result;
  }
  for (const Container::Entry& e : item.children_->entries()) e.child->parent_ = &item;
  return Result::Ok;
}

// ---------------------------------------------------------------------------
// Writing

uint32_t writeItem(Item& item, Stream& stream, WriteContext& context) {
  Item* self = &item;
  Stream* out = &stream;
  WriteContext* ctx = &context;
  self->onWriteBegin(stream, context);
  ScopedHook endHook([self, out, ctx] { self->onWriteEnd(*out, *ctx); });

  const int64_t start = stream.tell();
  stream.writeUInt64(0);
  stream.writeUInt32(1);
  stream.writeUInt32(kItemMagic);
  stream.writeUInt32(1);
  stream.writeUInt32(0);
  writeItemUuid(item.uuid(), stream);
  ++context.depth;
  if (item.payloadNotLoaded()) {
    patchSize(stream, start, true);
    return Result::NotLoaded;
  }
  uint32_t r = item.writeFrames(stream, context);
  if (succeeded(r)) {
    r = writeChildBlock(item, stream, context);
    --context.depth;
  }
  patchSize(stream, start, true);
  if (succeeded(r) && !stream.good()) r = Result::BadData;
  return r;
}

uint32_t writeChildBlock(Item& item, Stream& stream, WriteContext& context) {
  Item* self = &item;
  Stream* out = &stream;
  WriteContext* ctx = &context;
  self->onWriteChildrenBegin(stream, context);
  ScopedHook endHook([self, out, ctx] { self->onWriteChildrenEnd(*out, *ctx); });

  stream.writeUInt32(1);
  stream.writeUInt32(static_cast<uint32_t>(item.children().size()));
  for (const Container::Entry& e : item.children().entries()) {
    stream.writeUInt32(e.key);
    const auto* generic = dynamic_cast<const GenericEntry*>(e.child.get());
    if (generic != nullptr && generic->hasEntryType()) {
      stream.writeUInt32(generic->entryDomain());
      stream.writeUInt32(generic->entryType());
    } else {
      stream.writeUInt32(e.child->domain());
      stream.writeUInt32(e.child->typeNumber());
    }
    const uint32_t r = writeItem(*e.child, stream, context);
    if (!succeeded(r)) return r;
  }
  return Result::Ok;
}

}  // namespace VL::SOUND
