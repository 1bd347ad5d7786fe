#pragma once

// An item of a type this library does not know, kept so that it survives a
// load and a save unchanged: a known type T found in the item's stored class
// chain, plus the stored headers of every level and the payload bytes of the
// levels outside T. It behaves as a T in the tree; its stored type and domain
// are written back, and each foreign level's size follows T's current size.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "presets/container/item_format.h"
#include "presets/container/items.h"

namespace VL::SOUND {

// What every generic item keeps of the children entry that named it: a
// damaged or foreign file may name a record by another type than its
// outermost level's, and the entry is written back as it was read so that
// the next read makes the same item again.
class GenericEntry {
 public:
  virtual ~GenericEntry() = default;
  void setEntryType(uint32_t type, uint32_t domain) {
    entryType_ = type;
    entryDomain_ = domain;
    hasEntry_ = true;
  }
  bool hasEntryType() const { return hasEntry_; }
  uint32_t entryType() const { return entryType_; }
  uint32_t entryDomain() const { return entryDomain_; }

 private:
  uint32_t entryType_ = 0;
  uint32_t entryDomain_ = 0;
  bool hasEntry_ = false;
};

template <class T>
class GenericItem : public T, public GenericEntry {
 public:
  explicit GenericItem(std::vector<FrameHeader> headers) : headers_(std::move(headers)) {}
  GenericItem(const GenericItem& other) = default;

  uint32_t domain() const override { return headers_.empty() ? 0 : headers_.front().domain; }
  uint32_t typeNumber() const override { return headers_.empty() ? 0 : headers_.front().type; }
  const std::string& typeName() const override {
    static const std::string name = "Generic" + this->T::typeName();
    return name;
  }
  bool isA(uint32_t type, uint32_t domain) const override {
    if (!headers_.empty() && headers_.front().type == type && headers_.front().domain == domain) return true;
    return T::isA(type, domain);
  }
  std::unique_ptr<Item> clone() const override { return std::make_unique<GenericItem>(*this); }

  // The number of kept bytes of the foreign levels, then T's own pairs.
  void getProperties(PropertyList& list) const override {
    list.emplace_back("generic-item-size", std::to_string(kept_.size()));
    T::getProperties(list);
  }

  const std::vector<FrameHeader>& storedHeaders() const { return headers_; }
  const std::vector<uint8_t>& keptBytes() const { return kept_; }

  uint32_t readFrames(VL::GP::Stream& stream, ReadContext& context) override {
    const std::size_t own = ownLevel();
    if (own == kMissing) return Result::BadData;
    uint64_t outer = headers_.front().size;
    // The foreign levels must each enclose the next one and its header.
    for (std::size_t i = 0; i < own; ++i) {
      if (headers_[i].size < headers_[i + 1].size + 20) return Result::BadData;
    }
    for (std::size_t i = 0; i < own; ++i) {
      uint8_t skipped[20];
      if (stream.readBytes(skipped, sizeof skipped) != sizeof skipped) return Result::BadData;
      outer -= 20;
    }
    const uint64_t inner = headers_[own].size;
    const uint32_t result = T::readFrames(stream, context);
    if (!succeeded(result)) return result;
    kept_.clear();
    if (outer > inner) {
      const uint64_t count = outer - inner;
      const int64_t at = stream.tell();
      if (context.recordEnd >= 0 && (at < 0 || count > uint64_t(context.recordEnd - at))) return Result::BadData;
      std::string bytes;
      if (!stream.readExactly(count, bytes)) return Result::BadData;
      kept_.assign(bytes.begin(), bytes.end());
    }
    return Result::Ok;
  }

  uint32_t writeFrames(VL::GP::Stream& stream, WriteContext& context) override {
    const std::size_t own = ownLevel();
    if (own == kMissing) return T::writeFrames(stream, context);
    std::vector<int64_t> positions(own);
    for (std::size_t i = 0; i < own; ++i) {
      positions[i] = stream.tell();
      stream.writeUInt64(headers_[i].size);
      stream.writeUInt32(headers_[i].domain);
      stream.writeUInt32(headers_[i].type);
      stream.writeUInt32(headers_[i].version);
    }
    const uint32_t result = T::writeFrames(stream, context);
    if (!succeeded(result)) return result;
    std::size_t offset = 0;
    for (std::size_t i = own; i-- > 0;) {
      const uint64_t share = headers_[i].size - headers_[i + 1].size - 20;
      const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(share, kept_.size() - offset));
      if (n > 0) stream.writeBytes(kept_.data() + offset, n);
      offset += n;
      patchSize(stream, positions[i], true);
    }
    return stream.good() ? Result::Ok : Result::BadData;
  }

 private:
  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);
  // The index of T's own header; kMissing when the list lacks it.
  std::size_t ownLevel() const {
    for (std::size_t i = 0; i < headers_.size(); ++i)
      if (headers_[i].domain == kDomainVLSD && headers_[i].type == T::kType) return i;
    return kMissing;
  }

  std::vector<FrameHeader> headers_;
  std::vector<uint8_t> kept_;
};

}  // namespace VL::SOUND
