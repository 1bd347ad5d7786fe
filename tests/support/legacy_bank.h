#pragma once

// Version-3 preset banks ("Velorine Preset Bank" files) written the way that
// version stored them, for the tests, fuzz seeds and benchmarks of the
// legacy library and the loading of its presets.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage.h"
#include "platform/stream.h"

namespace ampora_test {

// One record of a bank; an empty name leaves its slot empty.
struct LegacyRecordSpec {
  std::string name;
  // The preset's rack data (the binary rack state of that version).
  std::vector<uint8_t> data;
  std::string kind = "Guitar, electric";
};

// The bytes of a bank file of `version` (strings wide in version 6) whose
// records have `recordVersion` (strings wide in version 3).
inline std::vector<uint8_t> legacyBankBytes(int32_t version, const std::vector<LegacyRecordSpec>& records,
                                            const std::string& magic = "Velorine Preset Bank",
                                            int32_t recordVersion = 1) {
  VL::GP::MemoryStream s(VL::GP::StorageMode::ReadWrite, 0, 4096);
  const bool wide = version == 6;
  const auto text = [&](const std::string& t, bool w) { w ? s.writeWideString(t) : s.writeString(t); };
  s.writeInt32(version);
  if (version >= 5) s.writeUInt32(1);
  if (version >= 2) text(magic, wide);
  text("Bank", wide);
  s.writeInt32(0);
  if (version >= 4) s.writeInt32(2);
  s.writeInt32(static_cast<int32_t>(records.size()));
  for (const LegacyRecordSpec& r : records) {
    s.writeUInt8(r.name.empty() ? 0 : 1);
    if (r.name.empty()) continue;
    const bool rw = recordVersion == 3;
    s.writeInt32(recordVersion);
    if (recordVersion >= 2) s.writeUInt32(7);
    text(r.name, rw);
    s.writeInt32(0);
    s.writeInt32(static_cast<int32_t>(r.data.size()));
    s.writeBytes(r.data.data(), r.data.size());
    for (const std::string& t :
         {std::string("first"), std::string("second"), r.kind, std::string("4"), std::string("5")})
      text(t, rw);
    s.writeUInt8(1);
    s.writeUInt32(1234);
    s.writeUInt32(1);
    s.writeUInt32(9);
    text("note", rw);
  }
  s.writeUInt8(0);
  if (version >= 3) {
    s.writeUInt32(2);
    s.writeUInt32(1);
    text("a", wide);
    s.writeUInt32(1);
    text("b", wide);
  }
  return s.writtenBytes();
}

inline void writeLegacyBank(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ampora_test
