#include "platform/stream.h"

#include "platform/text.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace VL::GP {

namespace {

// Payloads of unknown remaining size are read in pieces that start small and
// double, so a corrupt length costs at most about twice the data really
// there. Payloads up to the first piece are read at once.
constexpr uint64_t kPayloadPiece = 64 * 1024;
constexpr uint64_t kFirstUnknownPiece = 4 * 1024;
constexpr uint64_t kLargestUnknownPiece = 1024 * 1024;
// Wide strings shorter than this are decoded without a heap buffer.
constexpr uint32_t kWideStackUnits = 1024;

inline uint16_t swap16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t swap64(uint64_t v) { return __builtin_bswap64(v); }

template <typename T>
T swapBytes(T v) {
  if constexpr (sizeof(T) == 1)
    return v;
  else if constexpr (sizeof(T) == 2)
    return static_cast<T>(swap16(static_cast<uint16_t>(v)));
  else if constexpr (sizeof(T) == 4)
    return static_cast<T>(swap32(static_cast<uint32_t>(v)));
  else
    return static_cast<T>(swap64(static_cast<uint64_t>(v)));
}

}  // namespace

template <typename T>
T Stream::readWord() {
  static_assert(std::is_unsigned_v<T>);
  T v = 0;
  if (!storage_) return 0;
  if (storage_->read(&v, sizeof v) != sizeof v) {
    // Some storages report running out of data as a short read only (a
    // compressed document at its last chunk, a byte range at its end); a
    // value that did not arrive whole is a failure of the stream's reading.
    storage_->markFailed();
    return 0;
  }
  return byteOrder_ == 1 ? v : swapBytes(v);
}

template <typename T>
uint64_t Stream::writeWord(T value) {
  static_assert(std::is_unsigned_v<T>);
  if (!storage_) return 0;
  if (byteOrder_ != 1) value = swapBytes(value);
  return storage_->write(&value, sizeof value);
}

uint8_t Stream::readUInt8() { return readWord<uint8_t>(); }
uint16_t Stream::readUInt16() { return readWord<uint16_t>(); }
int32_t Stream::readInt32() { return static_cast<int32_t>(readWord<uint32_t>()); }
uint32_t Stream::readUInt32() { return readWord<uint32_t>(); }
uint64_t Stream::readUInt64() { return readWord<uint64_t>(); }

float Stream::readFloat() {
  const uint32_t bits = readWord<uint32_t>();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint64_t Stream::writeUInt8(uint8_t value) { return writeWord(value); }
uint64_t Stream::writeInt8(int8_t value) { return writeWord(static_cast<uint8_t>(value)); }
uint64_t Stream::writeUInt16(uint16_t value) { return writeWord(value); }
uint64_t Stream::writeInt32(int32_t value) { return writeWord(static_cast<uint32_t>(value)); }
uint64_t Stream::writeUInt32(uint32_t value) { return writeWord(value); }
uint64_t Stream::writeUInt64(uint64_t value) { return writeWord(value); }

uint64_t Stream::writeFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return writeWord(bits);
}

int64_t Stream::remaining() const {
  const int64_t size = storage_->size();
  if (size < 0) return -1;
  const int64_t pos = storage_->tell();
  if (pos < 0) return -1;
  return pos >= size ? 0 : size - pos;
}

template <class Str>
bool Stream::readPayload(uint64_t count, Str& out) {
  using Char = typename Str::value_type;
  constexpr uint64_t unit = sizeof(Char);
  out.clear();
  if (count == 0) return true;
  const int64_t left = remaining();
  if (left >= 0 && count > static_cast<uint64_t>(left) / unit) {
    // The length cannot be right: fail without reading or allocating.
    storage_->markFailed();
    return false;
  }
  if (left >= 0 || count * unit <= kPayloadPiece) {
    out.resize(static_cast<std::size_t>(count));
    if (storage_->read(out.data(), count * unit) != count * unit) {
      out.clear();
      storage_->markFailed();
      return false;
    }
    return true;
  }
  // Unknown remaining size: grow with the data that really arrives.
  uint64_t pieceChars = kFirstUnknownPiece / unit;
  uint64_t got = 0;
  while (got < count) {
    const uint64_t piece = std::min(pieceChars, count - got);
    pieceChars = std::min(pieceChars * 2, kLargestUnknownPiece / unit);
    out.resize(static_cast<std::size_t>(got + piece));
    const uint64_t n = storage_->read(out.data() + got, piece * unit);
    if (n != piece * unit) {
      out.clear();
      out.shrink_to_fit();
      storage_->markFailed();
      return false;
    }
    got += piece;
  }
  return true;
}

bool Stream::readExactly(uint64_t count, std::string& out) {
  if (!storage_) {
    out.clear();
    return false;
  }
  return readPayload(count, out);
}

std::string Stream::readString() {
  std::string out;
  if (!storage_) return out;
  const uint32_t n = readUInt32();
  if (n == 0 || !storage_->good()) return out;
  readPayload(n, out);
  return out;
}

std::string Stream::readWideString() {
  std::string out;
  if (!storage_) return out;
  const uint32_t n = readUInt32();
  if (n == 0 || !storage_->good()) return out;

  char16_t stackUnits[kWideStackUnits];
  std::u16string heap;
  char16_t* units = stackUnits;
  if (n < kWideStackUnits) {
    const uint64_t bytes = static_cast<uint64_t>(n) * 2;
    if (storage_->read(stackUnits, bytes) != bytes) {
      storage_->markFailed();
      return out;
    }
  } else {
    if (!readPayload(n, heap)) return out;
    units = heap.data();
  }
  if (byteOrder_ != 1) {
    for (uint32_t i = 0; i < n; ++i) units[i] = static_cast<char16_t>(swap16(units[i]));
  }
  assignUtf8FromWide(out, units, static_cast<std::ptrdiff_t>(n));
  return out;
}

void Stream::writeString(std::string_view text) {
  if (!storage_) return;
  if (text.size() > 0xFFFFFFFFu) {
    storage_->markFailed();
    return;
  }
  const auto n = static_cast<uint32_t>(text.size());
  writeUInt32(n);
  if (n) storage_->write(text.data(), n);
}

void Stream::writeWideString(std::string_view text) {
  if (!storage_) return;
  std::u16string units = utf8ToWide(text);
  if (units.size() > 0xFFFFFFFFu) {
    storage_->markFailed();
    return;
  }
  const auto n = static_cast<uint32_t>(units.size());
  writeUInt32(n);
  if (!n) return;
  if (byteOrder_ != 1) {
    for (auto& u : units) u = static_cast<char16_t>(swap16(u));
  }
  storage_->write(units.data(), static_cast<uint64_t>(n) * 2);
}

}  // namespace VL::GP
