// fuzz-deps: platform
// Typed stream readers over untrusted bytes. The input drives itself: each
// operation code is read from the stream, then the operation reads its
// value. Strings that come back must survive a write and a second read
// unchanged. The first byte picks the byte order and whether the storage can
// tell its size (corrupt lengths are then checked against the data left) or
// not (payloads are then read in bounded pieces).
#include "platform/stream.h"
#include "tests/fuzz/fuzz_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace VL::GP;

namespace {

void roundTrip(const std::string& text, bool wide, int32_t order) {
  MemoryStream s(StorageMode::ReadWrite, 0, 256);
  s.setByteOrder(order);
  if (wide)
    s.writeWideString(text);
  else
    s.writeString(text);
  FUZZ_CHECK(s.good());
  s.seek(0);
  FUZZ_CHECK((wide ? s.readWideString() : s.readString()) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const int32_t order = (flags & 1) ? 2 : 1;
  ++data;
  --size;

  MemoryStorage memory;
  memory.attach(StorageMode::Read, static_cast<const void*>(data), size);
  ampora_fuzz::OpaqueStorage opaque(data, size);
  Stream s((flags & 2) ? static_cast<IStorage*>(&opaque) : &memory);
  s.setByteOrder(order);

  for (int step = 0; step < 256; ++step) {
    const int64_t before = s.tell();
    const uint8_t op = s.readUInt8();
    if (!s.good()) break;
    switch (op % 10) {
      case 0:
        s.readUInt16();
        break;
      case 1:
        s.readInt32();
        break;
      case 2:
        s.readUInt64();
        break;
      case 3:
        s.readFloat();
        break;
      case 4: {
        const std::string text = s.readString();
        if (s.good()) roundTrip(text, false, order);
        break;
      }
      case 5: {
        const std::string text = s.readWideString();
        if (s.good()) roundTrip(text, true, order);
        break;
      }
      case 6:
        s.seek(static_cast<int8_t>(s.readUInt8()), 1);
        break;
      case 7:
        s.seek(s.readUInt16(), 0);
        break;
      case 8:
        s.seek(-static_cast<int64_t>(s.readUInt8()), 2);
        break;
      default: {
        uint8_t buf[64];
        s.readBytes(buf, s.readUInt8() % sizeof buf);
        break;
      }
    }
    // A position never leaves the data.
    const int64_t pos = s.tell();
    FUZZ_CHECK(pos >= 0 && pos <= static_cast<int64_t>(size));
    if (s.state() == StorageState::Failed) {
      // Recover with an absolute seek past the operation code.
      s.seek(before + 1, 0);
    }
  }
  return 0;
}
